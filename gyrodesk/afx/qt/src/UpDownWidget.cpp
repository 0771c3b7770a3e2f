/*
 * Draws two stacked arrow buttons and turns input into onStep(direction, milliseconds held) calls,
 * with +1 for the upper half and -1 for the lower. A mouse press steps at once, repeats first
 * after 500 ms and then every 100 ms, and stops on release or when the widget is disabled. With
 * arrowKeys set, Up and Down step on every press, auto-repeats included, and the time held is
 * counted from the first press.
 */
#include "UpDownWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace afx::detail {

namespace {
constexpr int kFirstRepeatMs = 500;  // holding an arrow: first repeat after this
constexpr int kRepeatMs = 100;       // then one step per this
}  // namespace

UpDownWidget::UpDownWidget(QWidget* parent) : QWidget(parent) {
    m_repeat.setSingleShot(false);
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] { Repeat(); });
}

void UpDownWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An odd height gives the extra pixel to the lower half; for a height of 21 the upper half is
    // 10 pixels.
    const int upHeight = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), upHeight),
                             QRect(0, upHeight, width(), height() - upHeight)};
    for (int i = 0; i < 2; ++i) {
        const int direction = i == 0 ? 1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        // Only the half being held is drawn sunken, and its arrow shifts by one pixel.
        button.state |= m_pressed == direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        if (m_pressed == direction) arrow.rect.translate(1, 1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void UpDownWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The split matches the painting: for a height of 21, y values up to just under 10 step up.
    Press(event->position().y() < height() / 2 ? 1 : -1);
}

void UpDownWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Release();
}

void UpDownWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (arrowKeys && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Only the first, non-repeated press restarts the timer, so auto-repeats report the whole
        // time held; without a running timer the time reported is 0.
        if (!event->isAutoRepeat()) m_held.start();
        if (onStep) onStep(key == Qt::Key_Up ? 1 : -1, m_held.isValid() ? m_held.elapsed() : 0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpDownWidget::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) m_held.invalidate();
    QWidget::keyReleaseEvent(event);
}

void UpDownWidget::changeEvent(QEvent* event) {
    // Disabling the widget mid-press stops the repeat and clears the pressed half.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) Release();
    QWidget::changeEvent(event);
}

// The first step goes out immediately with 0 ms held, and the timer's first firing comes after the
// longer delay.
void UpDownWidget::Press(int direction) {
    m_pressed = direction;
    m_held.start();
    update();
    if (onStep) onStep(direction, 0);
    m_repeat.start(kFirstRepeatMs);
}

void UpDownWidget::Release() {
    m_repeat.stop();
    m_pressed = 0;
    update();
}

// A firing after release does nothing. From the first firing on, the interval drops to the repeat
// rate, and each step reports the time since the press.
void UpDownWidget::Repeat() {
    if (!m_pressed) return;
    m_repeat.setInterval(kRepeatMs);
    if (onStep) onStep(m_pressed, m_held.elapsed());
}

}  // namespace afx::detail
