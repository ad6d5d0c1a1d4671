#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::testing {

// Everything wrong with a written package that makes an office suite repair or refuse it, one
// line per breach ("/ppt/slides/slide2.xml: ..."); empty when the package is sound. Every XML
// part well-formed, in the encoding it declares and without a DOCTYPE; every part with a
// content type and no type recorded twice; every internal relationship resolving, its id unique,
// every r:id in a part naming one; slide, master and layout ids unique and in their ranges;
// every notes slide with its notes master. The tests and the fuzzer share it as their oracle.
std::vector<std::string> soundness_breaches(const std::filesystem::path& package);

} // namespace hapchigi::testing
