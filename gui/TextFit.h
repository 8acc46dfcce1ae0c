// Texts that the dialog templates' sizes cannot hold in this platform's font.
// The templates were measured for Windows' 8-point dialog font; where a text
// needs more room here, its control grows into the space around it (or the
// font's needs win over a neighbour) rather than cutting the text.
#pragma once
#include <QSize>

class QGroupBox;
class QWidget;

// How much wider and taller a label, button, check box, radio button or group
// box must be to show its whole text; zero or less where it fits.
QSize missingTextRoom(const QWidget* control);

// Grows control when it cuts its text, away from the side its text is aligned
// to (a right-aligned label grows to the left, a centred button to both
// sides). Call after the text was set.
void fitTextToControl(QWidget* control);

// A check box without text on a group's caption line stands in front of the
// title, which starts with blanks to make room for it: where this platform's
// font has narrower blanks than the template's, the title gets more of them,
// so that the check box never touches the text.
void makeRoomForCaptionCheckBox(QGroupBox* box);

// fitTextToControl for every control below root, and room for the check
// boxes on group captions.
void fitTextsToControls(QWidget* root);
