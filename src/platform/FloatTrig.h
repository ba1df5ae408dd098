#pragma once
// The program defines sinf, cosf, sincosf and atan2f itself (FloatTrig.cpp says why and how), so
// every build computes the same bits. sinf and cosf give exactly what these give, only quicker; they
// are here for the tests and tools that hold the two to that.
namespace FloatTrig {

float SeriesSin(float x);
float SeriesCos(float x);

}  // namespace FloatTrig
