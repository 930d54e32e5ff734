// The filter graph manager served through CoCreateInstance. Private to platform/core/sound.
#pragma once

#include "objbase.h"

namespace qwsound {

// A new graph, queried for riid (S_OK with one reference in *ppv, or the QueryInterface error).
HRESULT create_filter_graph(REFIID riid, void** ppv);

// Lets every live graph look at its pipeline (completion, errors); part of qw_sound_poll.
void poll_graphs();
DWORD graphs_wait_hint();

}  // namespace qwsound
