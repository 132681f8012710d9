#pragma once

// What a finished practice earns. A meditation's length does not count:
// its first completion is worth kPrimeraVez, every later one kRepeticion.
namespace Experiencia {

inline constexpr int kPrimeraVez = 100;
inline constexpr int kRepeticion = 30;

}  // namespace Experiencia
