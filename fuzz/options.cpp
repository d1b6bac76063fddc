// The runner's command line: NUL-separated arguments to options or one error naming the
// option. The parser opens no files, so any argument is safe to try.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "hosts/native/run_options.h"
#include "platform/net/web_address.h"

using namespace lr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> args = fuzz::splitOn({reinterpret_cast<const char*>(data), size}, '\0');
  const ParsedOptions p = parseOptions(args);
  if (p.options.has_value() == !p.error.empty()) fuzz::failCheck("options must be either parsed or refused", p.error);
  if (p.options) {
    const RunnerOptions& o = *p.options;
    if (o.fps <= 0) fuzz::failCheck("a frame rate that is not positive");
    if (o.scene < 0) fuzz::failCheck("a negative scene index");
    if (!isOpenableAddress(o.cpBase)) fuzz::failCheck("a feed base that is not a web address", o.cpBase);
  }
  return 0;
}
