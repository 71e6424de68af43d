// The sine, after musl's sin, __sin, __cos, __rem_pio2 and __rem_pio2_large (musl 1.2.3,
// src/math/), which come from FreeBSD's msun and Sun's fdlibm. Changed for the program: C++,
// plain double wherever musl writes double_t (so that no platform's wider double_t enters),
// fdlibm's names without their leading underscores, no goto, only the first 66 entries of
// the table of 2/pi (all that a double's exponent reaches), only the double-precision paths
// of the large reduction, and no forced evaluation for the floating-point flags.
//
// musl: Copyright © 2005-2020 Rich Felker, et al.
//
// Permission is hereby granted, free of charge, to any person obtaining
// a copy of this software and associated documentation files (the
// "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish,
// distribute, sublicense, and/or sell copies of the Software, and to
// permit persons to whom the Software is furnished to do so, subject to
// the following conditions:
//
// The above copyright notice and this permission notice shall be
// included in all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
// IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
// CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
// TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
//
// fdlibm (s_sin.c, k_sin.c, k_cos.c, e_rem_pio2.c, k_rem_pio2.c; e_rem_pio2.c optimized by
// Bruce D. Evans):
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
#include "sinus.h"

#include "prozessor.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace oszi {

namespace {

// The high 32 bits of x: sign, exponent and the top 20 bits of the mantissa.
std::uint32_t hoch(double x)
{
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
}

// sin(x + y) on [-pi/4, pi/4], y the tail of x; iy == 0: y is taken as 0.
// sin(x) ~ x + S1*x^3 + ... + S6*x^13, |sin(x)/x - (1 + S1*x^2 + ... + S6*x^12)| <= 2^-58;
// sin(x + y) ~ sin(x) + (1 - x*x/2)*y, evaluated as x + (S1*x^3 + (x^2*(r - y/2) + y)).
double kernelSin(double x, double y, int iy)
{
    constexpr double S1 = -1.66666666666666324348e-01; // 0xBFC55555, 0x55555549
    constexpr double S2 = 8.33333333332248946124e-03; // 0x3F811111, 0x1110F8A6
    constexpr double S3 = -1.98412698298579493134e-04; // 0xBF2A01A0, 0x19C161D5
    constexpr double S4 = 2.75573137070700676789e-06; // 0x3EC71DE3, 0x57B1FE7D
    constexpr double S5 = -2.50507602534068634195e-08; // 0xBE5AE5E6, 0x8A2B9CEB
    constexpr double S6 = 1.58969099521155010221e-10; // 0x3DE5D93A, 0x5ACFD57C

    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (iy == 0)
        return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) on [-pi/4, pi/4], y the tail of x.
// cos(x) ~ 1 - x*x/2 + C1*x^4 + ... + C6*x^14 (error <= 2^-58); cos(x + y) ~ cos(x) - x*y,
// evaluated as w + (((1 - w) - x*x/2) + (r - x*y)) with w = 1 - x*x/2, (1 - w) - x*x/2 the
// part of 1 - x*x/2 that w does not hold.
double kernelCos(double x, double y)
{
    constexpr double C1 = 4.16666666666666019037e-02; // 0x3FA55555, 0x5555554C
    constexpr double C2 = -1.38888888888741095749e-03; // 0xBF56C16C, 0x16C15177
    constexpr double C3 = 2.48015872894767294178e-05; // 0x3EFA01A0, 0x19CB1590
    constexpr double C4 = -2.75573143513906633035e-07; // 0xBE927E4F, 0x809C52AD
    constexpr double C5 = 2.08757232129817482790e-09; // 0x3E21EE9E, 0xBDB4B1C4
    constexpr double C6 = -1.13596475577881948265e-11; // 0xBDA8FAE9, 0xBE8838D4

    const double z = x * x;
    double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// The bits of 2/pi after the binary point, 24 at a time: ipio2[i] * 2^(-24(i+1)).
// A double's exponent (e0 <= 1000 below) needs at most (e0 - 3)/24 + jk + a few = 66.
// clang-format off
constexpr std::int32_t ipio2[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, //
    0x95993C, 0x439041, 0xFE5163, 0xABDEBB, 0xC561B7, 0x246E3A, //
    0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129, //
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, //
    0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8, //
    0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF, //
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, //
    0xF17B3D, 0x0739F7, 0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08, //
    0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3, //
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, //
    0x4D7327, 0x310606, 0x1556CA, 0x73A8C9, 0x60E27B, 0xC08C6B, //
};
// clang-format on

// pi/2 cut into 24-bit pieces.
constexpr double PIo2[] = {
    1.57079625129699707031e+00, // 0x3FF921FB, 0x40000000
    7.54978941586159635335e-08, // 0x3E74442D, 0x00000000
    5.39030252995776476554e-15, // 0x3CF84698, 0x80000000
    3.28200341580791294123e-22, // 0x3B78CC51, 0x60000000
    1.27065575308067607349e-29, // 0x39F01B83, 0x80000000
    1.22933308981111328932e-36, // 0x387A2520, 0x40000000
    2.73370053816464559624e-44, // 0x36E38222, 0x80000000
    2.16741683877804819444e-51, // 0x3569F31D, 0x00000000
};

// The large reduction: for x = x[0] + ... + x[nx-1], x[i] 24-bit integers scaled by
// 2^(e0 - 24i), y[0] + y[1] = x - N*pi/2 with |y| < pi/2; returns N mod 8. It computes the
// integer part (mod 8) and the fraction of x*2/pi from the bits of 2/pi that matter, without
// the huge multiple of 8. Double precision only (fdlibm's prec 1: jk = 4).
int remPio2Large(const double *x, double *y, int e0, int nx)
{
    constexpr int jk = 4; // jk + 1 terms of ipio2 to start with; 2 more than the bits need
    constexpr int jp = jk; // jp + 1 terms of PIo2
    std::int32_t iq[20] = {};
    double f[20] = {}, fq[20] = {}, q[20] = {}; // zeroed: GCC cannot see that each is written first

    const int jx = nx - 1;
    int jv = (e0 - 3) / 24;
    if (jv < 0)
        jv = 0;
    int q0 = e0 - 24 * (jv + 1);

    // f[0] ... f[jx + jk], f[jx + jk] = ipio2[jv + jk].
    int j = jv - jx;
    const int m = jx + jk;
    for (int i = 0; i <= m; i++, j++)
        f[i] = j < 0 ? 0.0 : static_cast<double>(ipio2[j]);

    // q[0] ... q[jk].
    for (int i = 0; i <= jk; i++) {
        double fw = 0.0;
        for (j = 0; j <= jx; j++)
            fw += x[j] * f[jx + i - j];
        q[i] = fw;
    }

    int jz = jk;
    double z;
    int n, ih;
    for (;;) {
        // q[] distilled into iq[], backwards.
        int i = 0;
        z = q[jz];
        for (j = jz; j > 0; i++, j--) {
            const double fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[i] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            z = q[j - 1] + fw;
        }

        // n, the integer part mod 8.
        z = std::scalbn(z, q0);
        z -= 8.0 * std::floor(z * 0.125);
        n = static_cast<std::int32_t>(z);
        z -= static_cast<double>(n);
        ih = 0;
        if (q0 > 0) { // iq[jz-1] holds bits of n
            i = iq[jz - 1] >> (24 - q0);
            n += i;
            iq[jz - 1] -= i << (24 - q0);
            ih = iq[jz - 1] >> (23 - q0);
        } else if (q0 == 0) {
            ih = iq[jz - 1] >> 23;
        } else if (z >= 0.5) {
            ih = 2;
        }

        if (ih > 0) { // the fraction is >= 0.5: 1 - fraction, and n one more
            n += 1;
            int carry = 0;
            for (i = 0; i < jz; i++) {
                j = iq[i];
                if (carry == 0) {
                    if (j != 0) {
                        carry = 1;
                        iq[i] = 0x1000000 - j;
                    }
                } else {
                    iq[i] = 0xffffff - j;
                }
            }
            if (q0 > 0) {
                switch (q0) {
                case 1:
                    iq[jz - 1] &= 0x7fffff;
                    break;
                case 2:
                    iq[jz - 1] &= 0x3fffff;
                    break;
                }
            }
            if (ih == 2) {
                z = 1.0 - z;
                if (carry != 0)
                    z -= std::scalbn(1.0, q0);
            }
        }

        // Too much cancelled: more terms of 2/pi, and again.
        if (z != 0.0)
            break;
        j = 0;
        for (i = jz - 1; i >= jk; i--)
            j |= iq[i];
        if (j != 0)
            break;
        int k = 1;
        while (iq[jk - k] == 0)
            k++;
        for (i = jz + 1; i <= jz + k; i++) {
            f[jx + i] = static_cast<double>(ipio2[jv + i]);
            double fw = 0.0;
            for (j = 0; j <= jx; j++)
                fw += x[j] * f[jx + i - j];
            q[i] = fw;
        }
        jz += k;
    }

    // The zero terms chopped off, or z broken into 24-bit pieces.
    if (z == 0.0) {
        jz -= 1;
        q0 -= 24;
        while (iq[jz] == 0) {
            jz--;
            q0 -= 24;
        }
    } else {
        z = std::scalbn(z, -q0);
        if (z >= 0x1p24) {
            const double fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[jz] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            jz += 1;
            q0 += 24;
            iq[jz] = static_cast<std::int32_t>(fw);
        } else {
            iq[jz] = static_cast<std::int32_t>(z);
        }
    }

    // The integer pieces as doubles.
    double fw = std::scalbn(1.0, q0);
    for (int i = jz; i >= 0; i--) {
        q[i] = fw * static_cast<double>(iq[i]);
        fw *= 0x1p-24;
    }

    // PIo2[0 ... jp] * q[jz ... 0].
    for (int i = jz; i >= 0; i--) {
        fw = 0.0;
        for (int k = 0; k <= jp && k <= jz - i; k++)
            fw += PIo2[k] * q[i + k];
        fq[jz - i] = fw;
    }

    // fq[] compressed into y[0] + y[1].
    fw = 0.0;
    for (int i = jz; i >= 0; i--)
        fw += fq[i];
    y[0] = ih == 0 ? fw : -fw;
    fw = fq[0] - fw;
    for (int i = 1; i <= jz; i++)
        fw += fq[i];
    y[1] = ih == 0 ? fw : -fw;
    return n & 7;
}

// y[0] + y[1] = x - n*pi/2 with |y| ~<= pi/4; returns n. The caller handles |x| ~<= pi/4.
int remPio2(double x, double *y)
{
    constexpr double toint = 1.5 / DBL_EPSILON;
    constexpr double pio4 = 0x1.921fb54442d18p-1;
    constexpr double invpio2 = 6.36619772367581382433e-01; // 53 bits of 2/pi
    constexpr double pio2_1 = 1.57079632673412561417e+00; // the first 33 bits of pi/2
    constexpr double pio2_1t = 6.07710050650619224932e-11; // pi/2 - pio2_1
    constexpr double pio2_2 = 6.07710050630396597660e-11; // the second 33 bits of pi/2
    constexpr double pio2_2t = 2.02226624879595063154e-21; // pi/2 - (pio2_1 + pio2_2)
    constexpr double pio2_3 = 2.02226624871116645580e-21; // the third 33 bits of pi/2
    constexpr double pio2_3t = 8.47842766036889956997e-32; // pi/2 - (pio2_1+pio2_2+pio2_3)

    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const bool negativ = (bits >> 63) != 0;
    const std::uint32_t ix = static_cast<std::uint32_t>(bits >> 32) & 0x7fffffff;
    double z;

    // Small multiples of pi/2 one subtraction away, but where x is near one of them (the
    // cancellation) the medium reduction.
    bool mittel = false;
    if (ix <= 0x400f6a7a) { // |x| ~<= 5pi/4
        if ((ix & 0xfffff) == 0x921fb) { // |x| ~= pi/2 or 2pi/2
            mittel = true;
        } else if (ix <= 0x4002d97c) { // |x| ~<= 3pi/4
            if (!negativ) {
                z = x - pio2_1; // one round good to 85 bits
                y[0] = z - pio2_1t;
                y[1] = (z - y[0]) - pio2_1t;
                return 1;
            }
            z = x + pio2_1;
            y[0] = z + pio2_1t;
            y[1] = (z - y[0]) + pio2_1t;
            return -1;
        } else {
            if (!negativ) {
                z = x - 2 * pio2_1;
                y[0] = z - 2 * pio2_1t;
                y[1] = (z - y[0]) - 2 * pio2_1t;
                return 2;
            }
            z = x + 2 * pio2_1;
            y[0] = z + 2 * pio2_1t;
            y[1] = (z - y[0]) + 2 * pio2_1t;
            return -2;
        }
    } else if (ix <= 0x401c463b) { // |x| ~<= 9pi/4
        if (ix <= 0x4015fdbc) { // |x| ~<= 7pi/4
            if (ix == 0x4012d97c) { // |x| ~= 3pi/2
                mittel = true;
            } else if (!negativ) {
                z = x - 3 * pio2_1;
                y[0] = z - 3 * pio2_1t;
                y[1] = (z - y[0]) - 3 * pio2_1t;
                return 3;
            } else {
                z = x + 3 * pio2_1;
                y[0] = z + 3 * pio2_1t;
                y[1] = (z - y[0]) + 3 * pio2_1t;
                return -3;
            }
        } else {
            if (ix == 0x401921fb) { // |x| ~= 4pi/2
                mittel = true;
            } else if (!negativ) {
                z = x - 4 * pio2_1;
                y[0] = z - 4 * pio2_1t;
                y[1] = (z - y[0]) - 4 * pio2_1t;
                return 4;
            } else {
                z = x + 4 * pio2_1;
                y[0] = z + 4 * pio2_1t;
                y[1] = (z - y[0]) + 4 * pio2_1t;
                return -4;
            }
        }
    }

    if (mittel || ix < 0x413921fb) { // |x| ~< 2^20*(pi/2), medium size
        // fn = rint(x/(pi/2)), by adding and taking away 1.5*2^52.
        double fn = x * invpio2 + toint - toint;
        int n = static_cast<std::int32_t>(fn);
        double r = x - fn * pio2_1;
        double w = fn * pio2_1t; // first round, good to 85 bits
        // Matters only with directed rounding.
        if (r - w < -pio4) {
            n--;
            fn--;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        } else if (r - w > pio4) {
            n++;
            fn++;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        }
        y[0] = r - w;
        const int ex = static_cast<int>(ix >> 20);
        int ey = static_cast<int>(std::bit_cast<std::uint64_t>(y[0]) >> 52 & 0x7ff);
        if (ex - ey > 16) { // second round, good to 118 bits
            double t = r;
            w = fn * pio2_2;
            r = t - w;
            w = fn * pio2_2t - ((t - r) - w);
            y[0] = r - w;
            ey = static_cast<int>(std::bit_cast<std::uint64_t>(y[0]) >> 52 & 0x7ff);
            if (ex - ey > 49) { // third round, good to 151 bits, covers all cases
                t = r;
                w = fn * pio2_3;
                r = t - w;
                w = fn * pio2_3t - ((t - r) - w);
                y[0] = r - w;
            }
        }
        y[1] = (r - y[0]) - w;
        return n;
    }

    if (ix >= 0x7ff00000) { // infinite or NaN
        y[0] = y[1] = x - x;
        return 0;
    }
    // The large arguments: z = |x| scaled to [2^23, 2^24), cut into three 24-bit pieces.
    std::uint64_t skaliert = bits & (std::uint64_t(-1) >> 12);
    skaliert |= std::uint64_t(0x3ff + 23) << 52;
    z = std::bit_cast<double>(skaliert);
    double tx[3], ty[2];
    int i;
    for (i = 0; i < 2; i++) {
        tx[i] = static_cast<double>(static_cast<std::int32_t>(z));
        z = (z - tx[i]) * 0x1p24;
    }
    tx[i] = z;
    while (tx[i] == 0.0) // the zero pieces at the end left off; the first is never zero
        i--;
    const int n = remPio2Large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
    if (negativ) {
        y[0] = -ty[0];
        y[1] = -ty[1];
        return -n;
    }
    y[0] = ty[0];
    y[1] = ty[1];
    return n;
}

} // namespace

// sin(x) from the kernels on [-pi/4, pi/4] after the reduction x = y + n*pi/2:
// n mod 4 = 0: sin(y), 1: cos(y), 2: -sin(y), 3: -cos(y).
double sinus(double x)
{
    const std::uint32_t ix = hoch(x) & 0x7fffffff;

    if (ix <= 0x3fe921fb) { // |x| ~<= pi/4
        if (ix < 0x3e500000) // |x| < 2^-26: sin(x) is x
            return x;
        return kernelSin(x, 0.0, 0);
    }
    if (ix >= 0x7ff00000) // infinite or NaN
        return x - x;

    double y[2];
    const int n = remPio2(x, y);
    switch (n & 3) {
    case 0:
        return kernelSin(y[0], y[1], 1);
    case 1:
        return kernelCos(y[0], y[1]);
    case 2:
        return -kernelSin(y[0], y[1], 1);
    default:
        return -kernelCos(y[0], y[1]);
    }
}

} // namespace oszi
