#!/usr/bin/env python3
"""Reference ramp tables for RampTableTest.cpp, computed apart from the driver.

Every single-precision step is rounded to float32 (struct packing), which is
what both builds of the driver do. Prints C++ initialisers:
    python3 ramp_reference.py
"""
import struct


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def generate(table, start, end, x):
    table[0] = start & 0xFF
    e = f32(start)
    last = start
    count = 1
    while last != end:
        e = f32(e - f32(f32(e - f32(end)) * x))
        last = int(e + 0.5)
        table[count] = last & 0xFF
        count += 1
        if count >= 999:
            break
    return count


def build(length, flat, step_unit, cycle, start, end):
    table = [0] * 1000
    curve = length - flat + 1
    hi, lo = f32(1.0), f32(0.001)
    while f32(hi - lo) > f32(0.0001):
        mid = f32(f32(hi + lo) / 2)
        n = generate(table, start, end, mid)
        if n == curve:
            break
        if n > curve:
            lo = mid
        else:
            hi = mid
    for i in range(curve - 1, length):
        table[i + 1] = table[i]
    total = sum(table[:length]) & 0xFFFFFFFF
    over = (total * step_unit & 0xFFFFFFFF) % cycle
    if over:
        extra = min((cycle - over) // step_unit, 255)
        i = 0
        while i < length - 1 and extra > 0:
            room = 255 - table[i]
            if room > extra:
                table[i] += extra
                extra = 0
            else:
                table[i] = 255
                extra -= room
            i += 1
    return [(v - 1) & 0xFF for v in table[:length]]


CASES = [
    # length, flat, step unit, cycle, start, end
    (40, 10, 1, 1, 200, 20),
    (64, 4, 3, 1000, 250, 8),
    (120, 30, 7, 4096, 255, 100),
    (20, 19, 1, 1, 90, 90),
    (300, 50, 2, 100000, 240, 2),
]

if __name__ == '__main__':
    for c in CASES:
        t = build(*c)
        print('    {{%d, %d, %d, %d, %d, %d}, {%s}},' % (c + (', '.join(str(v) for v in t),)))
