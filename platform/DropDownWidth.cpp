#include "platform/DropDownWidth.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

// Lives as a child of its box: follows the box's model and font.
class DropDownWidener : public QObject {
public:
    explicit DropDownWidener(QComboBox* box) : QObject(box)
    {
        setObjectName(QStringLiteral("dropDownWidener"));
        box->installEventFilter(this);
        Follow(box->model());
        Update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The box is the parent; compared as a plain object, since the box also sends events
        // while it is being destroyed and is no combo box any more then.
        if (watched == parent()) {
            switch (event->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
                Update();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
                // A model set since the last look is followed before the list opens.
                if (QComboBox* box = Box(); box && box->model() != model_)
                    Follow(box->model());
                Update();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow(QAbstractItemModel* model)
    {
        if (model_)
            disconnect(model_, nullptr, this, nullptr);
        model_ = model;
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsInserted, this, &DropDownWidener::Update);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &DropDownWidener::Update);
        connect(model, &QAbstractItemModel::dataChanged, this, &DropDownWidener::Update);
        connect(model, &QAbstractItemModel::modelReset, this, &DropDownWidener::Update);
        connect(model, &QAbstractItemModel::layoutChanged, this, &DropDownWidener::Update);
    }

    void Update()
    {
        if (QComboBox* box = Box(); box && box->view())
            box->view()->setMinimumWidth(DropDownWidth(*box));
    }

    QComboBox* Box() const { return qobject_cast<QComboBox*>(parent()); }

    QPointer<QAbstractItemModel> model_;
};

} // namespace

int DropDownWidth(const QComboBox& box)
{
    if (box.count() == 0)
        return 0;
    const QFontMetrics fm(box.view() ? box.view()->font() : box.font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(box.itemText(i)));
    const int scroll = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    return widest + scroll + fm.horizontalAdvance(QLatin1Char('0'));
}

void WidenDropDown(QComboBox* box)
{
    if (!box || box->findChild<DropDownWidener*>(QStringLiteral("dropDownWidener"), Qt::FindDirectChildrenOnly))
        return;
    new DropDownWidener(box);
}

} // namespace platform
