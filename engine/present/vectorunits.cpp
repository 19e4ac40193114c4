// Which vector units this processor has, asked once.
#include "engine/present/pixelwork.h"

namespace vesk::present {

// With GCC on x86-64, each feature is queried once into function-local statics, and the masks
// units need all three AVX-512 parts. On other builds only the base units report as available.
bool VectorUnitsAvailable(VectorUnits units) {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    static const bool masks = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vbmi2");
    switch (units) {
        case VectorUnits::kBase: return true;
        case VectorUnits::kWide: return wide;
        case VectorUnits::kMasks: return masks;
    }
    return false;
#else
    return units == VectorUnits::kBase;
#endif
}

// The choice is cached on the first call: masks win over wide, and wide wins over base.
VectorUnits BestVectorUnits() {
    static const VectorUnits best = VectorUnitsAvailable(VectorUnits::kMasks)  ? VectorUnits::kMasks
                                    : VectorUnitsAvailable(VectorUnits::kWide) ? VectorUnits::kWide
                                                                               : VectorUnits::kBase;
    return best;
}

}  // namespace vesk::present
