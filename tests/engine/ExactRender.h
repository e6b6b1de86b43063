// Renders of the exact-sine engine, for tests built on the vector sine.
#pragma once

#include <vector>

namespace zt::test {

struct Scenario;

std::vector<float> renderExactFloat(const Scenario& s);
std::vector<double> renderExactDouble(const Scenario& s);

} // namespace zt::test
