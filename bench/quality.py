#!/usr/bin/env python3
"""Quality against the truth: a float Lanczos-3 resize of the full decode.

    quality.py guard SUMMARY CORPUS=SOURCES:OUTPUTS...
        Every photo of each corpus against its outputs in OUTPUTS: zorvanta-cli's NAME_n.jpg and NAME_n.png,
        the Pillow pool's NAME_p.jpg and NAME_p.png, all of one size. Prints a table for each corpus and
        writes the worst differences to SUMMARY, one "METRIC DIFFERENCE CORPUS/PHOTO" line each.
    quality.py study PHOTO...
        The decode-scale study: what decoding one DCT scale smaller costs, as a function of the resize left
        after it, and the smallest factor that keeps the loss within half of the guard's margins; then the
        guard's differences on the batch's own photos (fitted into 800x600) if the program decoded at the
        scale each factor gives.

The truth: the photo decoded whole (EXIF orientation applied, an embedded profile converted to sRGB) and
resized in floating point with a Lanczos-3 kernel, centre-aligned, scaled with the reduction, to the size of
the output. PSNR is over the three RGB channels; SSIM over luma (Rec. 601 weights, the luma JPEG itself
stores) with the standard 11x11 Gaussian window (sigma 1.5, K1 0.01, K2 0.03), averaged over the pixels
whose window lies inside the picture: the same figure as scikit-image's structural_similarity with
gaussian_weights=True, sigma=1.5, use_sample_covariance=False, data_range=255.
"""
import io
import math
import os
import subprocess
import sys
import tempfile
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageCms, ImageOps
from scipy import ndimage, sparse


def LanczosWeights(n_in, n_out):
    """The n_out x n_in matrix of Lanczos-3 weights, each row summing to 1: output pixel i's centre maps to
    input position (i + 0.5) * n_in / n_out; a reduction widens the kernel by its factor. Taps outside the
    picture are dropped and the rest renormalised."""
    scale = n_in / n_out
    support = 3.0 * max(scale, 1.0)
    centres = (np.arange(n_out) + 0.5) * scale
    first = np.floor(centres - support).astype(np.int64)
    taps = int(math.ceil(2 * support)) + 2
    j = first[:, None] + np.arange(taps)[None, :]
    x = (j + 0.5 - centres[:, None]) / max(scale, 1.0)
    w = np.sinc(x) * np.sinc(x / 3.0) * (np.abs(x) < 3.0)
    w[(j < 0) | (j >= n_in)] = 0.0
    w /= w.sum(axis=1, keepdims=True)
    rows = np.repeat(np.arange(n_out), taps)
    keep = w.ravel() != 0.0
    return sparse.csr_matrix((w.ravel()[keep], (rows[keep], j.ravel()[keep])), shape=(n_out, n_in))


def LanczosResize(pixels, width, height):
    """pixels (H x W x bands) resized to width x height in floating point, clipped to 0..255."""
    wy = LanczosWeights(pixels.shape[0], height).astype(np.float32)
    wx = LanczosWeights(pixels.shape[1], width).astype(np.float32)
    out = np.empty((height, width, pixels.shape[2]), np.float32)
    for c in range(pixels.shape[2]):
        rows = wy @ pixels[:, :, c].astype(np.float32)
        out[:, :, c] = (wx @ rows.T).T
    return np.clip(out, 0.0, 255.0)


def FullDecode(path):
    """The photo decoded whole, upright, in sRGB, as 8-bit RGB."""
    with Image.open(path) as im:
        if im.getexif().get(0x0112, 1) != 1:
            im = ImageOps.exif_transpose(im)
        profile = im.info.get("icc_profile")
        if profile:
            source = ImageCms.ImageCmsProfile(io.BytesIO(profile))
            im = ImageCms.profileToProfile(im, source, ImageCms.createProfile("sRGB"), outputMode="RGB")
        return np.asarray(im if im.mode == "RGB" else im.convert("RGB"))


def Load(path):
    with Image.open(path) as im:
        return np.asarray(im.convert("RGB"), dtype=np.float32)


def Psnr(truth, image):
    mse = float(np.mean((truth.astype(np.float64) - image) ** 2))
    return math.inf if mse == 0.0 else 10.0 * math.log10(255.0 * 255.0 / mse)


def Luma(rgb):
    return rgb[:, :, 0] * 0.299 + rgb[:, :, 1] * 0.587 + rgb[:, :, 2] * 0.114


def Ssim(truth, image):
    """Mean SSIM of the two pictures' luma (see the module's description)."""
    x, y = Luma(truth.astype(np.float64)), Luma(image.astype(np.float64))
    blur = lambda a: ndimage.gaussian_filter(a, 1.5, truncate=3.5)  # radius 5: the 11x11 window
    mx, my = blur(x), blur(y)
    vx, vy, cxy = blur(x * x) - mx * mx, blur(y * y) - my * my, blur(x * y) - mx * my
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    s = ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    r = 5
    return float(s[r:-r, r:-r].mean()) if min(s.shape) > 2 * r else float(s.mean())


def Scores(truth, image):
    return Psnr(truth, image), Ssim(truth, image)


# ---- the guard ----

OUTPUTS = (("jpg", "_n.jpg"), ("jpg", "_p.jpg"), ("png", "_n.png"), ("png", "_p.png"))


def GuardPhoto(job):
    """Scores of one photo's four outputs, or the reason it can't be scored."""
    source, outputs = job
    name = os.path.splitext(os.path.basename(source))[0]
    paths = [os.path.join(outputs, name + suffix) for _, suffix in OUTPUTS]
    missing = [p for p in paths if not os.path.exists(p)]
    if missing:
        return name, None, "missing " + ", ".join(os.path.basename(p) for p in missing)
    images = [Load(p) for p in paths]
    sizes = {im.shape[:2] for im in images}
    if len(sizes) != 1:
        return name, None, "sizes differ: " + ", ".join(f"{im.shape[1]}x{im.shape[0]}" for im in images)
    h, w = images[0].shape[:2]
    truth = LanczosResize(FullDecode(source), w, h)
    return name, (w, h), [Scores(truth, im) for im in images]


def Guard(summary, corpora):
    worst = {}  # metric -> (difference, where)
    failed = False
    with Pool(os.cpu_count()) as pool:
        for corpus in corpora:
            label, _, rest = corpus.partition("=")
            sources, _, outputs = rest.partition(":")
            photos = sorted(os.path.join(sources, f) for f in os.listdir(sources) if f.endswith(".jpg"))
            print(f"\n**Quality against the truth: {label}** ({len(photos)} photos; differences are "
                  "zorvanta-cli minus Pillow, negative where zorvanta-cli is further from the truth)\n")
            print("| photo | size | JPEG PSNR zorvanta | Pillow | difference | JPEG SSIM zorvanta | Pillow | "
                  "difference | PNG PSNR zorvanta | Pillow | PNG SSIM zorvanta | Pillow | difference |")
            print("|---" * 13 + "|")
            for name, size, scores in pool.imap(GuardPhoto, [(p, outputs) for p in photos]):
                if size is None:
                    print(f"| {name} | {scores} |" + " |" * 11)
                    failed = True
                    continue
                (zj, zjs), (pj, pjs), (zp, zps), (pp, pps) = scores
                diffs = {"jpeg-psnr": zj - pj, "jpeg-ssim": zjs - pjs, "png-ssim": zps - pps}
                for metric, d in diffs.items():
                    if metric not in worst or d < worst[metric][0]:
                        worst[metric] = (d, f"{label}/{name}")
                print(f"| {name} | {size[0]}x{size[1]} | {zj:.2f} | {pj:.2f} | {zj - pj:+.2f} | {zjs:.4f} | "
                      f"{pjs:.4f} | {zjs - pjs:+.4f} | {zp:.2f} | {pp:.2f} | {zps:.4f} | {pps:.4f} | "
                      f"{zps - pps:+.4f} |")
    with open(summary, "w") as f:
        for metric, (d, where) in sorted(worst.items()):
            f.write(f"{metric} {d:.4f} {where}\n")
        if failed:
            f.write("failed 1\n")


# ---- the decode-scale study ----

# The resize left after the smaller decode, on the tighter axis.
FACTORS = (1.0, 1.2, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 3.0)
# The guard's margins (JPEG q90 PSNR, JPEG q90 SSIM, PNG SSIM); the study keeps the loss of decoding smaller
# within half of each, the other half left for the differences between the tools' own kernels and encoders.
MARGINS = (0.3, 0.002, 0.004)


def VipsV(path):
    """A vips-format file's uchar pixels as float32 (H x W x bands)."""
    header = np.fromfile(path, dtype="<i4", count=4)
    width, height, bands = int(header[1]), int(header[2]), int(header[3])
    data = np.fromfile(path, dtype=np.uint8, count=width * height * bands, offset=64)
    return data.reshape(height, width, bands).astype(np.float32)


def CubicResize(decoded, width, height, hscale, vscale, tmp):
    """libvips' resize of a decoded picture (a vips file) with the cubic kernel, as the program calls it, by
    the given scales, cut or padded (the edge pixel repeated) to exactly width x height."""
    out = os.path.join(tmp, "resized.v")
    subprocess.run(["vips", "resize", decoded, out, str(hscale), "--vscale", str(vscale), "--kernel", "cubic"],
                   check=True)
    pixels = VipsV(out)[:height, :width]
    return np.pad(pixels, ((0, height - pixels.shape[0]), (0, width - pixels.shape[1]), (0, 0)), mode="edge")


def ByDecodedSize(decoded, width, height, tmp):
    """The decoded picture resized by its own size: a side's last partial pixel, which libvips' shrink-on-load
    drops, makes the rest stretch over the output (up to the scale less one source pixel at the far edge)."""
    dw, dh = np.fromfile(decoded, dtype="<i4", count=3)[1:]
    return CubicResize(decoded, width, height, width / dw, height / dh, tmp)


def AsTheProgram(decoded, scale, srcW, srcH, width, height, tmp):
    """The picture decoded at 1/scale of the srcW x srcH source resized as the program does: by the source's
    size, the picture extended by its edge pixels to srcW x srcH so that libvips' reduce leaves no rounding
    to centre, rows first, then cut to width x height."""
    if scale == 1:
        return CubicResize(decoded, width, height, width / srcW, height / srcH, tmp)
    dw = int(np.fromfile(decoded, dtype="<i4", count=2)[1])
    steps = [(os.path.join(tmp, f"step{i}.v"), os.path.join(tmp, f"cut{i}.v")) for i in range(3)]
    run = lambda *args: subprocess.run(["vips", *map(str, args)], check=True)
    run("embed", decoded, steps[0][0], 0, 0, dw, srcH, "--extend", "copy")
    run("resize", steps[0][0], steps[0][1], 1.0, "--vscale", height * scale / srcH, "--kernel", "cubic")
    run("crop", steps[0][1], steps[1][0], 0, 0, dw, height)
    run("embed", steps[1][0], steps[1][1], 0, 0, srcW, height, "--extend", "copy")
    run("resize", steps[1][1], steps[2][0], width * scale / srcW, "--vscale", 1.0, "--kernel", "cubic")
    run("crop", steps[2][0], steps[2][1], 0, 0, width, height)
    return VipsV(steps[2][1])


def AsJpeg(pixels):
    """The pixels after JPEG quality 90 as the program writes it (libjpeg, 4:4:4 at this quality): the same
    pixels as libvips' jpegsave gives."""
    data = io.BytesIO()
    Image.fromarray(pixels.astype(np.uint8)).save(data, "JPEG", quality=90, subsampling=0)
    return Load(data)


def GuardScores(truth, pixels):
    """What the guard looks at: PSNR and SSIM of the JPEG q90 output, SSIM of the PNG one."""
    jpeg = AsJpeg(pixels)
    return Psnr(truth, jpeg), Ssim(truth, jpeg), Ssim(truth, pixels)


def StudyPhoto(path):
    """For each DCT scale pair (1/s/2 and 1/s) and each factor, the output size that leaves that resize after
    decoding at 1/s, and what decoding at 1/s instead of 1/s/2 loses in the guard's scores, both ways of
    mapping: by the decoded picture's size (ByDecodedSize: libvips' shrink-on-load rounds a side down,
    dropping the last partial pixel, so the rest is stretched over the whole output by up to s-1 source
    pixels), and by the source's size as the program does (AsTheProgram: each output pixel centre where it
    belongs in the photo)."""
    rows = []
    truthSource = FullDecode(path)
    srcH, srcW = truthSource.shape[:2]
    with tempfile.TemporaryDirectory() as tmp:
        decoded = {}
        for s in (1, 2, 4, 8):
            decoded[s] = os.path.join(tmp, f"s{s}.v")
            subprocess.run(["vips", "jpegload", path, decoded[s], "--shrink", str(s)], check=True)
        sizeOf = {s: np.fromfile(v, dtype="<i4", count=3)[1:] for s, v in decoded.items()}
        for s in (2, 4, 8):
            w, h = sizeOf[s]
            for factor in FACTORS:
                width = int(w / factor)
                height = max(1, round(width * srcH / srcW))
                truth = LanczosResize(truthSource, width, height)
                scores = {}
                for scale in (s // 2, s):
                    scores[scale] = [GuardScores(truth, resized) for resized in (
                        ByDecodedSize(decoded[scale], width, height, tmp),
                        AsTheProgram(decoded[scale], scale, srcW, srcH, width, height, tmp))]
                loss = [tuple(a - b for a, b in zip(scores[s // 2][m], scores[s][m])) for m in (0, 1)]
                rows.append({"photo": os.path.basename(path), "s": s, "factor": factor,
                             "left": min(w / width, h / height), "size": f"{width}x{height}", "loss": loss})
    return rows


# The factors tried on the benchmark's own batch (each photo fitted into 800x600), against the Pillow pool.
BATCH_FACTORS = (1.2, 1.4, 1.5, 1.6, 1.7, 1.8, 2.0)


def BatchPhoto(path):
    """The guard's differences (the program minus Pillow) for one photo fitted into 800x600, as if the
    program decoded at the scale each of BATCH_FACTORS gives, both ways of mapping."""
    truthSource = FullDecode(path)
    srcH, srcW = truthSource.shape[:2]
    if srcW * 600 >= srcH * 800:  # the box-fit rule, the other side truncated
        width, height = 800, int(srcH * 800 / srcW)
    else:
        width, height = int(srcW * 600 / srcH), 600
    truth = LanczosResize(truthSource, width, height)
    with Image.open(path) as im:  # pil_resize.py's way
        draft = im.draft(None, (width * 2, height * 2))
        pil = im.resize((width, height), Image.BICUBIC, box=draft[1] if draft else None, reducing_gap=2.0)
    pixels = np.asarray(pil, dtype=np.float32)
    data = io.BytesIO()
    pil.save(data, "JPEG", quality=90)
    jpeg = Load(data)
    pillow = (Psnr(truth, jpeg), Ssim(truth, jpeg), Ssim(truth, pixels))
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        for factor in BATCH_FACTORS:
            scale = next((d for d in (8, 4, 2) if srcW // d >= factor * width and srcH // d >= factor * height), 1)
            decoded = os.path.join(tmp, f"s{scale}.v")
            if not os.path.exists(decoded):
                subprocess.run(["vips", "jpegload", path, decoded, "--shrink", str(scale)], check=True)
            out[factor] = (scale, [tuple(a - b for a, b in zip(GuardScores(truth, resized), pillow)) for resized in (
                ByDecodedSize(decoded, width, height, tmp),
                AsTheProgram(decoded, scale, srcW, srcH, width, height, tmp))])
    return os.path.basename(path), out


def Study(photos):
    with Pool(os.cpu_count()) as pool:
        batch = list(pool.imap(BatchPhoto, photos))
        rows = [r for photoRows in pool.imap(StudyPhoto, photos) for r in photoRows]
    print(f"\n**Decoding one DCT scale smaller** ({len(photos)} photos; 1/1 against 1/2, 1/2 against 1/4 and "
          "1/4 against 1/8): the loss is the larger decode's score minus the smaller one's, both resized with "
          "libvips' cubic reduce and scored against the truth as the guard scores: PSNR and SSIM of the JPEG "
          "q90 output, SSIM of the PNG one. \"Resize left\" is what the smaller decode leaves on the tighter "
          "axis. Mapped by the decoded size: libvips' shrink-on-load drops a side's last partial pixel and the "
          "rest is stretched over the output. Mapped by the source size: as the program resizes, the scale "
          "taken from the photo's own size. From 2.0 on the old rule itself decodes at the smaller "
          "scale, and the larger decode would be resized by 4 or more (libvips' box pre-shrink first).\n")
    print("| scales | resize left | photos | by the decoded size: JPEG PSNR loss mean | worst | JPEG SSIM loss "
          "worst | PNG SSIM loss worst | by the source size: JPEG PSNR loss mean | worst | JPEG SSIM loss worst | "
          "PNG SSIM loss worst | worst case (by the source size, JPEG PSNR) |")
    print("|---" * 12 + "|")
    worstOf = {}  # (s, factor) -> for each mapping, the worst loss of each score
    for s in (2, 4, 8):
        for factor in FACTORS:
            group = [r for r in rows if r["factor"] == factor and r["s"] == s]
            worst = [tuple(max(r["loss"][m][k] for r in group) for k in range(3)) for m in (0, 1)]
            worstOf[(s, factor)] = worst
            cells = []
            for m in (0, 1):
                cells += [f"{np.mean([r['loss'][m][0] for r in group]):.3f} dB", f"{worst[m][0]:.3f} dB",
                          f"{worst[m][1]:.5f}", f"{worst[m][2]:.5f}"]
            case = max(group, key=lambda r: r["loss"][1][0])
            print(f"| 1/{s // 2} against 1/{s} | {factor:.1f} (at least {min(r['left'] for r in group):.2f}) | "
                  f"{len(group)} | " + " | ".join(cells) + f" | {case['photo']} {case['size']} |")
    limits = tuple(m / 2 for m in MARGINS)
    print(f"\nWithin half of the guard's margins ({limits[0]} dB JPEG PSNR, {limits[1]} JPEG SSIM, {limits[2]} PNG "
          "SSIM), the smallest resize left below 2.0 whose worst loss, and that of every larger one, stays inside, "
          "over every pair of scales and for each pair:")

    def Smallest(m, pairs):
        chosen = None
        for factor in reversed([f for f in FACTORS if f < 2.0]):
            if any(w > limit for s in pairs for w, limit in zip(worstOf[(s, factor)][m], limits)):
                break
            chosen = factor
        return "none" if chosen is None else chosen

    for m, label in enumerate(("mapped by the decoded size", "mapped by the source size (the program)")):
        print(f"- {label}: {Smallest(m, (2, 4, 8))} (" +
              ", ".join(f"1/{s // 2} against 1/{s}: {Smallest(m, (s,))}" for s in (2, 4, 8)) + ")")
    print(f"\n**The guard's differences on the batch (each photo fitted into 800x600) if the program decoded at "
          "the scale each factor gives** (zorvanta-cli minus the Pillow pool, worst of the photos; the guard's "
          f"limits are -{MARGINS[0]} dB, -{MARGINS[1]} and -{MARGINS[2]}):\n")
    print("| factor | photos decoded smaller than at 2.0 | by the decoded size: JPEG PSNR | JPEG SSIM | PNG SSIM | "
          "by the source size: JPEG PSNR | JPEG SSIM | PNG SSIM |")
    print("|---" * 8 + "|")
    for factor in BATCH_FACTORS:
        smaller = sum(out[factor][0] != out[2.0][0] for _, out in batch)
        cells = [f"{min(out[factor][1][m][k] for _, out in batch):+.4f}" for m in (0, 1) for k in range(3)]
        print(f"| {factor:.1f} | {smaller} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "guard":
        Guard(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "study":
        Study(sys.argv[2:])
    else:
        sys.exit(__doc__)
