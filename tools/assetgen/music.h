// Music loops and scene sound effects by additive synthesis: recipes of the .sounds files
// (registered with the effects' recipes in sound.cpp).
#pragma once

#include "paint.h"
#include "sound.h"

namespace assetgen {

// A loop of whole bars in one mood (morning, day, evening, night, tension, tenderness):
// piano, music box, light strings and a soft bass over a chord progression. Notes ringing
// past the end continue at the start, so the file repeats without a seam.
//   mood=NAME gain=PEAK
void MusicLoop(Params& p, Samples& s);

// Scene effects: a shop door's little bell, the harbour bell tower, a phone buzzing on a
// table, a magic sparkle.
void DoorBell(Params& p, Samples& s);
void BellTower(Params& p, Samples& s);
void PhoneVibrate(Params& p, Samples& s);
void Sparkle(Params& p, Samples& s);

}  // namespace assetgen
