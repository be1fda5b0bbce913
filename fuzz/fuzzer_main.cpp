// The libFuzzer entry of one target, chosen at build time (QV_FUZZ_TARGET is its function).
#include <cstddef>
#include <cstdint>

#include "fuzz/targets/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qv::fuzz::QV_FUZZ_TARGET(data, size);
}
