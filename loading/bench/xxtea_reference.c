/* A plain C decryption of the code-file cipher, written straight from the
 * published algorithm, as the yardstick of the runtime's own. Same packing:
 * little-endian words in, the last word is the byte count, bytes out. */
#include "xxtea_reference.h"

#include <stdlib.h>
#include <string.h>

#define DELTA 0x9e3779b9u
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))

static void decode(uint32_t* v, uint32_t n, const uint32_t key[4]) {
    uint32_t y, z, sum, p, e, rounds;
    if (n < 2) return;
    rounds = 6 + 52 / n;
    sum = rounds * DELTA;
    y = v[0];
    while (sum != 0) {
        e = (sum >> 2) & 3;
        for (p = n - 1; p > 0; p--) {
            z = v[p - 1];
            y = v[p] -= MX;
        }
        z = v[n - 1];
        y = v[0] -= MX;
        sum -= DELTA;
    }
}

uint8_t* xxtea_reference_decrypt(const uint8_t* data, size_t size, const uint8_t key16[16], size_t* outSize) {
    uint32_t key[4];
    size_t words = (size + 3) / 4;
    uint32_t* v;
    int64_t n, m;
    uint8_t* out;
    memcpy(key, key16, 16);
    v = (uint32_t*)malloc(words * 4);
    if (!v) return NULL;
    v[words - 1] = 0;
    memcpy(v, data, size);
    decode(v, (uint32_t)words, key);
    n = (int64_t)words * 4;
    m = (int32_t)v[words - 1];
    if (m < n - 7 || m > n - 4 || m < 0) {
        free(v);
        return NULL;
    }
    out = (uint8_t*)malloc(m > 0 ? (size_t)m : 1);
    if (out) memcpy(out, v, (size_t)m);
    free(v);
    *outSize = (size_t)m;
    return out;
}
