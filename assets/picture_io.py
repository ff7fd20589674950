"""Shared by the drawing scripts: where the embedded data files go and the
run-length packets the program decodes (assets/card_sheet.cpp).

A packet starts with a count byte: 128 + n (n = 1..127) is followed by one
pixel that stands for n equal pixels; n (1..127) is followed by n pixels
copied as they are. Counts 0 and 128 never occur.
"""

import os

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
MAX_PACKET = 127


def rle_encode(pixels, bpp):
    """Encodes the bytes of whole pixels of bpp bytes each."""
    count = len(pixels) // bpp
    px = [pixels[i * bpp:(i + 1) * bpp] for i in range(count)]
    out = bytearray()
    literal = []

    def flush():
        while literal:
            chunk = literal[:MAX_PACKET]
            del literal[:MAX_PACKET]
            out.append(len(chunk))
            for p in chunk:
                out.extend(p)

    i = 0
    while i < count:
        j = i + 1
        while j < count and j - i < MAX_PACKET and px[j] == px[i]:
            j += 1
        if j - i >= 2:
            flush()
            out.append(128 + j - i)
            out += px[i]
        else:
            literal.append(px[i])
        i = j
    flush()
    return bytes(out)


def write_data(name, data):
    os.makedirs(DATA_DIR, exist_ok=True)
    with open(os.path.join(DATA_DIR, name), "wb") as f:
        f.write(data)
