// Sample for the sub-folder order: a sub-folder reaching into a peer of its own tier.
#pragma once
#include "misordered/peer/peer.hpp"
