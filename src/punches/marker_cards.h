#pragma once

#include "punches/log_reader.h"

#include <QString>

namespace qelvan::punches {

// The leave and mission marker cards of this user's settings
// (MorakhasiCard, MamouryatCard), each padded to eight characters.
MarkerCards ReadMarkerCards();
void WriteMarkerCards(const QString& leaveCard, const QString& missionCard);

} // namespace qelvan::punches
