// wordsift's command line from arbitrary argument lists (up to 8 arguments
// of arbitrary bytes, split at NUL bytes of the input): the result agrees
// with the rules, stated here on their own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string data(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string> arguments = {"wordsift"};
  for (std::size_t from = 0; from <= data.size() && arguments.size() < 9;) {
    std::size_t nul = data.find('\0', from);
    if (nul == std::string::npos) nul = data.size();
    arguments.push_back(data.substr(from, nul - from));
    from = nul + 1;
  }
  if (size == 0) arguments.resize(1);
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  auto settings = scanner::parse_arguments(argv);

  bool help = argv.size() < 2;
  bool quiet = false, exact = false, nospaces = false;
  std::int16_t wordlen = 5;
  for (std::size_t i = 2; i < argv.size() && i <= 5 && !help; ++i) {
    std::string a = argv[i];  // the text up to a NUL, as a C argument is
    if (a == "/?") help = true;
    else if (a == "/q" || a == "/Q") quiet = true;
    else if (a == "/e" || a == "/E") exact = true;
    else if (a == "/s" || a == "/S") nospaces = true;
    else wordlen = scanner::numeric_value(a);
  }
  if (wordlen == 0) wordlen = 5;

  if (settings.has_value() == help) std::abort();
  if (!settings) return 0;
  if (settings->filename != argv[1] || settings->wordlen != wordlen || settings->wordlen == 0) std::abort();
  if (settings->quiet != quiet || settings->exact != exact || settings->nospaces != nospaces) std::abort();
  return 0;
}
