/* Plain C reference decryption for the cipher benchmark. */
#ifndef CORVANE_XXTEA_REFERENCE_H
#define CORVANE_XXTEA_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decrypts size bytes (size > 0) into a new buffer (free it) and stores its
 * size; NULL when the length word is out of range. */
uint8_t* xxtea_reference_decrypt(const uint8_t* data, size_t size, const uint8_t key16[16], size_t* outSize);

#ifdef __cplusplus
}
#endif

#endif
