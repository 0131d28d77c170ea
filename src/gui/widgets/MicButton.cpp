/*
 * Toggles a dictation service through its start and stop slots and mirrors its isRecording
 * property. refresh() reads the property and sets the icon, tooltip and accessible name to match;
 * while recording it runs an endless opacity pulse on the red microphone. The service is held by a
 * QPointer, so a destroyed one reads as not recording and clicks do nothing.
 */
#include "gui/widgets/MicButton.h"

#include "gui/widgets/FollowProperty.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QVariantAnimation>

namespace kv {
namespace {

bool readRecording(const QObject* speech)
{
    // A missing or destroyed service counts as not recording.
    return speech && speech->property("isRecording").toBool();
}

} // namespace

MicButton::MicButton(QObject* speech, QWidget* parent)
    : QToolButton(parent)
    , m_speech(speech)
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("micButton"));
    setAutoRaise(true);
    setIconSize(QSize(18, 18));

    // An endless pulse while recording: the red symbol fades between full and 35 %.
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.35);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1100);
    m_pulse->setLoopCount(-1);
    // Ten opacity steps are enough for the eye and keep the icon cache small.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The value is rounded to tenths: 0.72 gives step 7 and alpha 0.7. The icon is tinted
        // again only when the step changes.
        const int step = qRound(v.toReal() * 10);
        if (step == m_pulseStep)
            return;
        m_pulseStep = step;
        setIcon(icons::tinted(QStringLiteral("mic.fill"), Theme::withAlpha(Theme::negative(), step / 10.0)));
    });

    followProperty(speech, "isRecording", this, "refresh()");
    connect(this, &QToolButton::clicked, this, &MicButton::toggle);
    refresh();
}

QString MicButton::symbol() const
{
    return m_recording ? QStringLiteral("mic.fill") : QStringLiteral("mic");
}

void MicButton::toggle()
{
    if (!m_speech)
        return;
    // The slots are called directly, so the service's state has already changed when refresh()
    // reads it back.
    if (readRecording(m_speech))
        QMetaObject::invokeMethod(m_speech, "stop", Qt::DirectConnection);
    else
        QMetaObject::invokeMethod(m_speech, "start", Qt::DirectConnection);
    refresh();
}

void MicButton::refresh()
{
    m_recording = readRecording(m_speech);
    if (m_recording) {
        setToolTip(QStringLiteral("Stop dictation"));
        setAccessibleName(toolTip());
        setIcon(icons::tinted(symbol(), Theme::negative()));
        // Starting only when stopped keeps a refresh during recording from restarting the pulse's
        // phase.
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        m_pulse->stop();
        // -1 matches no step, so the next pulse tints the icon on its first frame.
        m_pulseStep = -1;
        setToolTip(QStringLiteral("Dictate with your voice"));
        setAccessibleName(toolTip());
        setIcon(icons::tinted(symbol(), Theme::secondaryLabel()));
    }
    // The button shows a symbol only; its help text is also its name.
    setAccessibleName(toolTip());
}

} // namespace kv
