// zlib's CRC-32, replaced in the stub alone by a small one of the same
// results. Inflate asks for it only for gzip streams, which the stub never
// reads (it inflates zlib streams, checked by Adler-32), but names it, so
// that the library's own (8 KB of tables, built for speed) came in whole.
// The tests and tools keep the library's.

// zlib.h's declaration, without the header: uLong, Bytef and uInt.
extern "C" unsigned long crc32(unsigned long crc, const unsigned char* buf, unsigned int len) {
    if (buf == nullptr) return 0;
    crc = ~crc & 0xFFFFFFFFul;
    while (len-- > 0) {
        crc ^= *buf++;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return ~crc & 0xFFFFFFFFul;
}
