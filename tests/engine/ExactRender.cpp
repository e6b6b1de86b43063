// The exact-sine engine's renders for the comparison in VectorSineT.cpp (this file is
// compiled with ZT_EXACT_SINE, that one without).
#include "ExactRender.h"

#include "RenderScenario.h"

namespace zt::test {

std::vector<float> renderExactFloat(const Scenario& s)
{
    return exact_sine::renderScenario<float>(s);
}

std::vector<double> renderExactDouble(const Scenario& s)
{
    return exact_sine::renderScenario<double>(s);
}

} // namespace zt::test
