#!/usr/bin/env python3
"""Checks of the benchmark's truth and scores (run by hand: /usr/bin/python3 bench/quality_test.py)."""
import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quality import AsTheProgram, LanczosResize, LanczosWeights, Load, Psnr, Ssim  # noqa: E402
from PIL import Image  # noqa: E402

CLI = os.environ.get("ZORVANTA_CLI", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                                  "zorvanta-cli"))


class LanczosTest(unittest.TestCase):
    def test_same_size_is_the_identity(self):
        np.testing.assert_allclose(LanczosWeights(13, 13).toarray(), np.eye(13), atol=1e-12)

    def test_a_ramp_stays_a_ramp_sampled_at_the_output_centres(self):
        # A misaligned grid (corner instead of centre) or unnormalised weights shift or scale the ramp.
        for n_in, n_out in ((400, 100), (400, 160), (301, 97), (50, 100)):
            with self.subTest(n_in=n_in, n_out=n_out):
                ramp = np.tile(np.arange(n_in, dtype=np.float32)[None, :, None] * 0.5, (4, 1, 3))
                out = LanczosResize(ramp, n_out, 4)[0, :, 0]
                centres = ((np.arange(n_out) + 0.5) * n_in / n_out - 0.5) * 0.5
                inside = slice(n_out // 10, n_out - n_out // 10)  # the edges drop taps
                # Lanczos reproduces a ramp within about 0.01; half a pixel off would be 0.25.
                np.testing.assert_allclose(out[inside], centres[inside], atol=0.02)

    def test_every_row_sums_to_one_and_the_result_is_clipped(self):
        w = LanczosWeights(1000, 37)
        np.testing.assert_allclose(np.asarray(w.sum(axis=1)).ravel(), 1.0, atol=1e-9)
        edge = np.zeros((8, 64, 1), np.float32)
        edge[:, 32:] = 255.0  # Lanczos rings past 0 and 255 on a hard edge
        out = LanczosResize(edge, 24, 8)
        self.assertEqual((out.min(), out.max()), (0.0, 255.0))


class ScoresTest(unittest.TestCase):
    def test_psnr_of_a_known_error(self):
        truth = np.full((10, 10, 3), 100.0, np.float32)
        self.assertEqual(Psnr(truth, truth), math.inf)
        self.assertAlmostEqual(Psnr(truth, truth + 5.0), 10 * math.log10(255**2 / 25.0), places=9)

    def test_ssim_against_a_windowed_sum_by_hand(self):
        # The 11x11 window of weights exp(-r^2 / (2 * 1.5^2)), normalised, at every pixel whose window lies
        # inside; luma with Rec. 601 weights.
        rng = np.random.default_rng(7)
        x = rng.uniform(0, 255, (24, 26, 3))
        y = np.clip(x + rng.normal(0, 20, x.shape), 0, 255)
        luma = lambda a: a @ np.array([0.299, 0.587, 0.114])
        lx, ly = luma(x), luma(y)
        g = np.exp(-np.arange(-5, 6) ** 2 / (2 * 1.5**2))
        window = np.outer(g, g) / np.outer(g, g).sum()
        c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
        values = []
        for i in range(5, lx.shape[0] - 5):
            for j in range(5, lx.shape[1] - 5):
                a, b = lx[i - 5:i + 6, j - 5:j + 6], ly[i - 5:i + 6, j - 5:j + 6]
                ma, mb = (window * a).sum(), (window * b).sum()
                va, vb = (window * a * a).sum() - ma * ma, (window * b * b).sum() - mb * mb
                cab = (window * a * b).sum() - ma * mb
                values.append((2 * ma * mb + c1) * (2 * cab + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2)))
        self.assertAlmostEqual(Ssim(x, y), float(np.mean(values)), places=6)
        self.assertAlmostEqual(Ssim(x, x), 1.0, places=12)


@unittest.skipUnless(os.access(CLI, os.X_OK), "zorvanta-cli not built (ZORVANTA_CLI names it)")
class StudyMappingTest(unittest.TestCase):
    def test_the_study_resizes_a_smaller_decode_as_the_program_does(self):
        # Sides that are no multiple of the DCT scales; new sizes that decode at 1/2, 1/4 and 1/8.
        rng = np.random.default_rng(3)
        x = np.linspace(0, 6, 1003)[None, :, None] + np.linspace(0, 4, 763)[:, None, None]
        photo = np.clip(128 + 100 * np.sin(x + np.arange(3)) + rng.normal(0, 8, (763, 1003, 3)), 0, 255)
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "odd.jpg")
            Image.fromarray(photo.astype(np.uint8)).save(source, quality=92)
            for scale, (width, height) in ((2, (200, 152)), (4, (100, 76)), (8, (60, 45))):
                with self.subTest(scale=scale):
                    decoded = os.path.join(tmp, f"s{scale}.v")
                    subprocess.run(["vips", "jpegload", source, decoded, "--shrink", str(scale)], check=True)
                    subprocess.run([CLI, "--exact", f"{width}x{height}", "--format", "png", "--out", tmp, source],
                                   check=True, stdout=subprocess.DEVNULL)
                    ours = Load(os.path.join(tmp, "odd_n.png"))
                    np.testing.assert_array_equal(AsTheProgram(decoded, scale, 1003, 763, width, height, tmp), ours)


if __name__ == "__main__":
    unittest.main()
