/*
 * Keeps the leave and mission marker cards in the user's settings. Writing stores the texts as
 * given, and reading pads them through NormaliseCard, so a missing key reads as "00000000", which
 * IsUnsetCard treats as unset.
 */
#include "punches/marker_cards.h"

#include "core/user_settings.h"

#include <QSettings>

namespace qelvan::punches {

MarkerCards ReadMarkerCards()
{
    QSettings settings = UserSettings();
    MarkerCards cards;
    cards.leave = NormaliseCard(settings.value("MorakhasiCard").toString().toStdString());
    cards.mission = NormaliseCard(settings.value("MamouryatCard").toString().toStdString());
    return cards;
}

void WriteMarkerCards(const QString& leaveCard, const QString& missionCard)
{
    QSettings settings = UserSettings();
    settings.setValue("MorakhasiCard", leaveCard);
    settings.setValue("MamouryatCard", missionCard);
}

} // namespace qelvan::punches
