/*
 * Checks a shown window for texts that don't show whole, by geometry alone and without grabbing
 * pixels. For each visible child, textOf finds the text and the rectangle its style leaves for it,
 * needed measures that text in the control's font, and clippedTexts cuts the rectangle to what the
 * parents show and compares the two. A text that fits is then tested against the widgets stacked
 * above it. Rectangles are in the coordinates of the control under test. The window has to be a
 * top-level one and already shown, since otherwise its children are skipped and the list comes
 * back empty.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QWidget>

#include <cmath>
#include <optional>

namespace cvxTest {

namespace clippedTextsDetail {

// Where a control draws its text: the text, the room its style gives it and how it sits there.
struct Text
{
    QString text;
    QRect room;
    Qt::Alignment alignment;
    // Qt::TextFlag bits for measuring plain text. With TextShowMnemonic the ampersand of "&Save"
    // takes no width; rich text ignores them.
    int flags = 0;
    bool wrap = false;
    bool rich = false;
};

// The style computes its rectangles from this option, so it has to carry the same text, icon and
// state as the drawn button. Whether a push button is the default one is added by the caller.
inline QStyleOptionButton buttonOption(const QAbstractButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    return option;
}

// Gives nothing for a widget of another kind, which clippedTexts then passes over.
inline std::optional<Text> textOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty())
            return std::nullopt;
        const QFontMetrics fm(l->font());
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A negative indent means QLabel picks it: half an "x" when the label has a frame,
        // otherwise none. With an "x" 7 pixels wide that is 3, so a left-aligned room of 60
        // shrinks to 57.
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0) {
            if (l->alignment() & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (l->alignment() & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (l->alignment() & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (l->alignment() & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        // AutoText leaves the choice to the text itself, so the same guess is made here as QLabel
        // makes.
        const bool rich =
            l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        // Only a label with a buddy treats an ampersand as a shortcut mark; without one it is
        // drawn and has to be measured.
        return Text{l->text(), room, l->alignment(), l->buddy() ? int(Qt::TextShowMnemonic) : 0, l->wordWrap(), rich};
    }
    if (auto* c = qobject_cast<const QCheckBox*>(w)) {
        const QStyleOptionButton option = buttonOption(c);
        return Text{c->text(), c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c),
                    Qt::AlignLeft | Qt::AlignVCenter, Qt::TextShowMnemonic};
    }
    if (auto* r = qobject_cast<const QRadioButton*>(w)) {
        const QStyleOptionButton option = buttonOption(r);
        return Text{r->text(), r->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, r),
                    Qt::AlignLeft | Qt::AlignVCenter, Qt::TextShowMnemonic};
    }
    if (auto* p = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton option = buttonOption(p);
        if (p->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        QRect room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &option, p);
        // The contents rectangle covers icon and text together, so the icon and a gap of 4 pixels
        // come off the text's share.
        if (!p->icon().isNull())
            room.setLeft(room.left() + p->iconSize().width() + 4);
        return Text{p->text(), room, Qt::AlignCenter, Qt::TextShowMnemonic};
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        // An editable box shows its text in a line edit of its own, not in the label area measured
        // here.
        if (c->isEditable())
            return std::nullopt;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.frame = c->hasFrame();
        option.currentText = c->currentText();
        option.subControls = QStyle::SC_All;
        QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        if (!c->itemIcon(c->currentIndex()).isNull())
            room.setLeft(room.left() + c->iconSize().width() + 4);
        return Text{c->currentText(), room.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter};
    }
    return std::nullopt;
}

inline QSize needed(const Text& t, const QFont& font)
{
    if (t.rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(t.text);
        if (t.wrap)
            document.setTextWidth(t.room.width());
        const QSizeF size(t.wrap ? document.size().width() : document.idealWidth(), document.size().height());
        // Rounded up, so that a text 51.2 pixels wide asks for 52 and isn't taken to fit in 51.
        return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
    }
    const QFontMetrics fm(font);
    // The width is fixed and the height practically unbounded (1 << 20), so a wrapped text that is
    // too long shows up as too much height.
    if (t.wrap)
        return fm
            .boundingRect(QRect(0, 0, t.room.width(), 1 << 20), t.flags | Qt::TextWordWrap | Qt::TextExpandTabs, t.text)
            .size();
    return fm.size(t.flags | Qt::TextExpandTabs, t.text);
}

// The rectangle of other in w's coordinates. The parent of other has to be w or one of its
// ancestors, as mapFrom requires; both loops in clippedTexts keep to that.
inline QRect inWidget(const QWidget* w, const QWidget* other)
{
    return {w->mapFrom(other->parentWidget(), other->pos()), other->size()};
}

} // namespace clippedTextsDetail

// Every visible label, check box, radio button, push button and drop-down list of the window whose
// text needs more room than the control gives it, or than its parents leave it, or that a control
// drawn over it hides, one line each ("name \"text\": needs 60x17, has 52x17"). Empty when every text
// shows whole.
inline QStringList clippedTexts(QWidget* window)
{
    using namespace clippedTextsDetail;
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also returns the contents of dialogs owned by this window; those belong to
        // a window of their own.
        if (!w->isVisible() || w->window() != window)
            continue;
        const std::optional<Text> t = textOf(w);
        if (!t || t->text.isEmpty())
            continue;
        const QString name =
            (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
            QStringLiteral(" \"") + QString(t->text).replace(QLatin1Char('\n'), QLatin1String("\\n")) +
            QLatin1Char('"');

        // The room the parents leave: each one clips its children to its own rectangle.
        QRect room = t->room;
        // The window itself is the last to clip. A label at x 40 in a parent 80 wide keeps 40 of
        // its 60 pixels, so a text needing 52 is reported as "has 40x17". A control wholly outside
        // a parent is left with an empty room.
        for (const QWidget* a = w->parentWidget(); a && a != window->parentWidget(); a = a->parentWidget())
            room &= QRect(w->mapFrom(a, QPoint(0, 0)), a->size());
        const QSize need = needed(*t, w->font());
        if (need.width() > room.width() || need.height() > room.height()) {
            found << name + QStringLiteral(": needs %1x%2, has %3x%4")
                                .arg(need.width())
                                .arg(need.height())
                                .arg(room.width())
                                .arg(room.height());
            // One line per control is enough, and the placing below counts on a text that fits its
            // room.
            continue;
        }

        // Controls painted after it, at its level or at a parent's, that lie over the text.
        const QRect drawn = QStyle::alignedRect(w->layoutDirection(), t->alignment, need, room);
        QStringList over;
        // Only an overlap with the text's own rectangle counts, not one with the blank rest of the
        // room. A widget without an object name adds an empty entry, which still gets the text
        // reported.
        auto coveredBy = [&](const QWidget* s) {
            if (s->isVisible() && !s->isWindow() && inWidget(w, s).intersects(drawn))
                over << s->objectName();
        };
        // Children are painted over their parent, so each of them may hide the text whatever its
        // place in the list.
        for (const QObject* child : w->children())
            if (child->isWidgetType())
                coveredBy(static_cast<const QWidget*>(child));
        // A parent's children() runs from bottom to top of the stack, so only those after c can
        // cover it. The climb stops below the window, so c has a parent at each step.
        for (const QWidget* c = w; c != window; c = c->parentWidget()) {
            const QObjectList& siblings = c->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(c) + 1; i < siblings.size(); ++i)
                if (siblings.at(i)->isWidgetType())
                    coveredBy(static_cast<const QWidget*>(siblings.at(i)));
        }
        if (!over.isEmpty())
            found << name + QStringLiteral(": under ") + over.join(QStringLiteral(", "));
    }
    return found;
}

} // namespace cvxTest
