"""Reads an X window dump (xwd) of a 24- or 32-bit TrueColor screen: how many
colours it shows, the colour of a point, and a PNG copy for people to look
at."""

import struct
import subprocess
import zlib


def read_xwd(path):
    with open(path, "rb") as handle:
        data = handle.read()
    fields = struct.unpack(">25I", data[:100])
    header_size = fields[0]
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    colormap_entries = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported xwd: {bits_per_pixel} bits per pixel")
    step = bits_per_pixel // 8
    offset = header_size + colormap_entries * 12
    pixels = data[offset:offset + bytes_per_line * height]
    # Channel order in memory: least significant byte first is B G R (X),
    # otherwise (X) R G B.
    red, green, blue = (2, 1, 0) if byte_order == 0 else (step - 3, step - 2, step - 1)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        row = bytearray(width * 3)
        row[0::3] = line[red::step]
        row[1::3] = line[green::step]
        row[2::3] = line[blue::step]
        rows.append(bytes(row))
    return width, height, rows


def colour_count(rows, region=None):
    """Distinct colours, in the whole picture or in (x, y, width, height)."""
    seen = set()
    for y, row in enumerate(rows):
        if region and not (region[1] <= y < region[1] + region[3]):
            continue
        for x in range(0, len(row), 3):
            if region and not (region[0] <= x // 3 < region[0] + region[2]):
                continue
            seen.add(row[x:x + 3])
    return len(seen)


def pixel(rows, x, y):
    """The (red, green, blue) of one point."""
    return tuple(rows[y][x * 3:x * 3 + 3])


def capture(xwd_path, png_path=None):
    """Dumps the whole virtual screen; returns (width, height, rows) and
    keeps a PNG copy when asked."""
    # xwd walks the screen's windows for their visuals; a popup or tooltip
    # that closes during the walk makes it fail with BadWindow, so a failed
    # dump is taken again.
    attempts = 3
    for attempt in range(attempts):
        with open(xwd_path, "wb") as out:
            dump = subprocess.run(["xwd", "-root", "-silent"], stdout=out, timeout=30)
        if dump.returncode == 0:
            break
        if attempt == attempts - 1:
            raise subprocess.CalledProcessError(dump.returncode, dump.args)
    width, height, rows = read_xwd(xwd_path)
    if png_path:
        write_png(png_path, width, height, rows)
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as handle:
        handle.write(b"\x89PNG\r\n\x1a\n")
        handle.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        handle.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        handle.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    import sys

    w, h, picture = read_xwd(sys.argv[1])
    print(w, h, colour_count(picture))
    if len(sys.argv) > 2:
        write_png(sys.argv[2], w, h, picture)
