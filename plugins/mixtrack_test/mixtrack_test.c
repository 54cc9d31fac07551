/* A stand-in for the mixtrack library, for the tests only: libmixtrack.so in a folder of
 * its own that a test's LD_LIBRARY_PATH names. InitTrkAssets records the segment count it
 * saw and fills the block with 0xA5; WriteTrkFile dumps the block to the given path as
 * text, every field decoded with the block's own offsets, the bytes behind each pointer
 * and the whole block, and returns MIXTRACK_TEST_RESULT (0 when unset). Built without
 * WriteTrkFile (MIXTRACK_NO_WRITE) it stands for a library missing an export. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
  BLOCK_BYTES = 2856,
  MOST_SEGMENTS = 128,
  NAME = 0,
  TEMPO = 256,
  EVENT_SLOT = 264,
  EVENT_SIZE = 268,
  BEATS = 272,
  COUNT = 276,
  LENGTHS = 280,
  POINTER_SLOTS = 792,
  INDEX_TABLE = 1304,
  INDEX_TABLE_AGAIN = 1432,
  FLAGS = 1560,
  COMMENT = 1568,
  SMOOTHING = 1823,
  EVENT_POINTER = 1824,
  SEGMENT_POINTERS = 1832
};

static int32_t count_at_init = -1;

static uint32_t le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void InitTrkAssets(void* params) {
  uint8_t* block = (uint8_t*)params;
  count_at_init = (int32_t)le32(block + COUNT);
  memset(block, 0xA5, BLOCK_BYTES);
}

#ifndef MIXTRACK_NO_WRITE
static uint64_t le64(const uint8_t* p) {
  return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32;
}

static void hex(FILE* out, const char* label, const uint8_t* p, size_t n) {
  fprintf(out, "%s ", label);
  for (size_t i = 0; i < n; ++i) fprintf(out, "%02x", p[i]);
  fputc('\n', out);
}

int32_t WriteTrkFile(const char* path, void* params) {
  const uint8_t* block = (const uint8_t*)params;
  FILE* out = fopen(path, "w");
  if (!out) return 1;
  fprintf(out, "init_count %d\n", (int)count_at_init);
  hex(out, "name", block + NAME, 256);
  fprintf(out, "tempo_bits %016llx\n", (unsigned long long)le64(block + TEMPO));
  fprintf(out, "event_slot %u\n", le32(block + EVENT_SLOT));
  const uint32_t event_size = le32(block + EVENT_SIZE);
  fprintf(out, "event_size %u\n", event_size);
  fprintf(out, "beats %u\n", le32(block + BEATS));
  const uint32_t count = le32(block + COUNT);
  fprintf(out, "count %u\n", count);
  hex(out, "pointer_slots", block + POINTER_SLOTS, 4 * MOST_SEGMENTS);
  hex(out, "index_table", block + INDEX_TABLE, MOST_SEGMENTS);
  hex(out, "index_table_again", block + INDEX_TABLE_AGAIN, MOST_SEGMENTS);
  hex(out, "flags", block + FLAGS, 8);
  hex(out, "comment", block + COMMENT, 255);
  fprintf(out, "smoothing %u\n", block[SMOOTHING]);
  const uint8_t* events = (const uint8_t*)(uintptr_t)le64(block + EVENT_POINTER);
  if (events && event_size <= 65536) hex(out, "events", events, event_size);
  for (uint32_t k = 0; k < count && k < MOST_SEGMENTS; ++k) {
    const uint32_t length = le32(block + LENGTHS + 4 * k);
    const uint8_t* data = (const uint8_t*)(uintptr_t)le64(block + SEGMENT_POINTERS + 8 * k);
    char label[32];
    snprintf(label, sizeof label, "segment %u %u", k + 1, length);
    /* A length past 1 MB is a fault of the program; its bytes are not followed. */
    hex(out, label, data, data && length <= 1u << 20 ? length : 0);
  }
  hex(out, "block", block, BLOCK_BYTES);
  fclose(out);
  const char* result = getenv("MIXTRACK_TEST_RESULT");
  return result ? (int32_t)atoi(result) : 0;
}
#endif
