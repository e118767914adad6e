#!/usr/bin/env python3
"""The Pillow peer: resizes each JPEG to the size zorvanta-cli gives it, the way Image.thumbnail() does (a
draft of at least twice the new size through DCT scaling, then bicubic), and writes it as JPEG quality 90
(NAME_p.jpg) or PNG (NAME_p.png), on a pool of worker processes.

    pil_resize.py SIZES PROCESSES OUTDIR [jpg|png]

SIZES holds zorvanta-cli --dry-run lines (SOURCE, WxH, NEW_WxNEW_H, NEW_FILE, tab-separated). thumbnail()
itself rounds the new size to the nearest aspect ratio where zorvanta-cli truncates, so the two would differ
by a pixel now and then; the size is taken from zorvanta-cli's own rule so that both outputs can be compared
pixel by pixel.
"""
import os
import sys
from multiprocessing import Pool

from PIL import Image

processes = int(sys.argv[2])
outdir = sys.argv[3]
extension = sys.argv[4] if len(sys.argv) > 4 else "jpg"
# How each EXIF orientation is turned upright (as ImageOps.exif_transpose does it).
UPRIGHT = {2: Image.FLIP_LEFT_RIGHT, 3: Image.ROTATE_180, 4: Image.FLIP_TOP_BOTTOM, 5: Image.TRANSPOSE,
           6: Image.ROTATE_270, 7: Image.TRANSVERSE, 8: Image.ROTATE_90}


def Unescape(text):
    """A dry-run path with its \\t, \\n, \\r and \\\\ turned back."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def one(job):
    path, size = job
    with Image.open(path) as im:
        orientation = im.getexif().get(0x0112, 1)
        if orientation in (5, 6, 7, 8):  # the new size is the upright picture's
            size = size[::-1]
        # thumbnail() with the new size given: the draft, then the resize of what the draft left.
        draft = im.draft(None, (size[0] * 2, size[1] * 2))
        im = im.resize(size, Image.BICUBIC, box=draft[1] if draft else None, reducing_gap=2.0)
        if orientation in UPRIGHT:
            im = im.transpose(UPRIGHT[orientation])
        name = os.path.splitext(os.path.basename(path))[0] + "_p." + extension
        if extension == "png":
            im.save(os.path.join(outdir, name))
        else:
            im.save(os.path.join(outdir, name), quality=90)


if __name__ == "__main__":
    jobs = []
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            jobs.append((Unescape(fields[0]), tuple(int(v) for v in fields[2].split("x"))))
    with Pool(processes) as pool:
        for _ in pool.imap_unordered(one, jobs):
            pass
