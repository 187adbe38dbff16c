#pragma once
// The entry editor's decisions as plain code: which actions a resource or a stored entry
// is offered, the value items of an action and the ValueId of a chosen item (and back),
// the interval field's limits and text, and the time key of an entry (and back).
#include <QString>
#include <QStringList>

#include <vector>

namespace timeentry {

// The three action lists of the editor.
enum class ActionOffer { Lighting, Sequence, Lock };

// The action codes of an offer, in list order: lighting 0, 1, 8, 9; sequence 2, 3; lock 5, 6.
std::vector<int> ActionsOf(ActionOffer offer);
QStringList ActionItems(ActionOffer offer, bool chinese);
// "AO_CONTROL" gets the sequence actions, every other output the lighting actions.
ActionOffer OfferOfResourceType(const QString& typeKeyword);
// The list a stored ActionStr belongs to, compared with the item texts of the current
// language; a name of the other language gives the lighting list.
ActionOffer OfferOfActionStr(const QString& actionStr, bool chinese);
// The item a stored ActionId selects in that list (by position for the lighting list);
// -1 when the list has no such item.
int ActionItemOf(ActionOffer offer, int actionId);
// The number in front of the bar of an action item ("8|TC Control" -> 8); -1 without one.
int ActionCodeOfItem(const QString& item);
// The text behind the bar.
QString ActionNameOfItem(const QString& item);

// The value items of an action (empty for an unknown code).
QStringList ValueItems(int action, bool chinese);
// The ValueId stored for value item `index` with text `text` of action.
int ValueIdOf(int action, int index, const QString& text, bool chinese);
// The value item that gives valueId back; -1 when there is none.
int ValueItemOf(int action, int valueId);

// The interval field: 0 stays, below 0.1 gives 0.1, above 82800 gives 82800.
inline constexpr double INTERVAL_MIN = 0.1;
double ClampInterval(double seconds);
// The interval of a stored key (tenths), shown as the shortest decimal that reads back as
// key / 10 ("2.3" for 23).
double IntervalOfKey(long long key);
QString IntervalText(double seconds);
// Keys above the largest interval (828000) are the turn-off entry when loaded.
inline constexpr long long INTERVAL_KEY_MAX = 828000;

// A timing key's hour, minute and second bytes.
struct ClockParts {
    int hour = 0, minute = 0, second = 0;
};
ClockParts ClockOfKey(long long key);

// ColourValue of an RGBW colour as the signed 32-bit number that is stored and shown.
int SignedRgbwValue(int r, int g, int b, int w);
// The four channel bytes of a stored RGBW ColourValue, lowest first.
struct Channels {
    int red = 0, green = 0, blue = 0, white = 0;
};
Channels ChannelsOf(long long colourValue);

} // namespace timeentry
