#!/usr/bin/python3
"""The benchmark effect done the usual way, with OpenCV and numpy: a mask
(silver background, anything else text) to a picture with a red rim of 4, a
ramp to yellow over 12, depths capped at 33, and a grey shadow at (4, 4)
fading in over the first 16 depths. The yardstick for titlora-render --mask
in bench/compare.sh.

usage: opencv_pipeline.py MASK OUTPUT
"""
import sys

import cv2
import numpy as np

CAP, RIM, RAMP, FADE, SHIFT = 33, 4, 12, 16, 4
SILVER = np.array([192, 192, 192], np.float32)
GREY = np.array([128, 128, 128], np.float32)
RED = np.array([0, 0, 255], np.float32)     # BGR, as OpenCV holds pixels
YELLOW = np.array([0, 255, 255], np.float32)


def main(mask, output):
    img = cv2.imread(mask, cv2.IMREAD_COLOR)
    if img is None:
        sys.exit(f"cannot read {mask}")
    text = np.any(img != 192, axis=2).astype(np.uint8)
    depth = np.minimum(np.rint(cv2.distanceTransform(text, cv2.DIST_L2, cv2.DIST_MASK_PRECISE)), CAP).astype(np.uint8)

    # The colour of every depth, through one table.
    k = np.clip((np.arange(CAP + 1, dtype=np.float32) - RIM) / RAMP, 0, 1)[:, None]
    colours = (RED * (1 - k) + YELLOW * k).astype(np.uint8)
    out = colours[depth]

    # The shadow: the text moved by SHIFT, on background only.
    cast = np.zeros(depth.shape, np.float32)
    cast[SHIFT:, SHIFT:] = np.minimum(depth[:-SHIFT, :-SHIFT] / FADE, 1)
    shade = (SILVER * (1 - cast[..., None]) + GREY * cast[..., None]).astype(np.uint8)
    background = text == 0
    out[background] = shade[background]
    if not cv2.imwrite(output, out):
        sys.exit(f"cannot write {output}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
