#pragma once

#include "core/model/Catalogues.h"
#include "gui/widgets/Thumbnails.h"

#include <QWidget>

#include <optional>

namespace kv {

class AppStore;

// The logo of a merchant or wallet in a size × size square; without a usable logo file the
// fallback symbol (accent colour), else the fallback emoji ("🏷️" when none is given).
class MerchantLogo : public QWidget
{
    Q_OBJECT

public:
    enum class Shows
    {
        Logo,
        Symbol,
        Emoji,
    };

    MerchantLogo(AppStore& store, const LogoTarget& target, const std::optional<QString>& fallbackEmoji = std::nullopt,
                 const std::optional<QString>& fallbackSymbol = std::nullopt, int size = 28, QWidget* parent = nullptr);

    void setTarget(const LogoTarget& target);
    // What the next paint draws. A logo not yet decoded is asked for; until it is in, the
    // fallback shows.
    Shows shows() const;
    QString emojiText() const { return m_fallbackEmoji.value_or(QStringLiteral("🏷️")); }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nameAfterTarget();
    // The logo at the size it is drawn in device pixels.
    thumbnails::Thumbnail logo() const;

    AppStore& m_store;
    LogoTarget m_target;
    std::optional<QString> m_fallbackEmoji;
    std::optional<QString> m_fallbackSymbol;
    int m_size;
};

} // namespace kv
