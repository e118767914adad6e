#!/usr/bin/env python3
"""The Pillow peer: fits each JPEG into WxH (bicubic, draft mode through thumbnail's reducing gap) and writes
it as JPEG quality 90, on a pool of worker processes.

    pil_resize.py WxH PROCESSES OUTDIR FILE...
"""
import os
import sys
from multiprocessing import Pool

from PIL import Image

size = tuple(int(v) for v in sys.argv[1].split("x"))
processes = int(sys.argv[2])
outdir = sys.argv[3]


def one(path):
    with Image.open(path) as im:
        # thumbnail() asks the JPEG decoder for a draft of at least twice the box (DCT scaling).
        im.thumbnail(size, Image.BICUBIC)
        name = os.path.splitext(os.path.basename(path))[0] + "_p.jpg"
        im.save(os.path.join(outdir, name), quality=90)


if __name__ == "__main__":
    with Pool(processes) as pool:
        for _ in pool.imap_unordered(one, sys.argv[4:]):
            pass
