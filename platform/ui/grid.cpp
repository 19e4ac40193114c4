/*
 * Keeps a TStringGrid's cell texts as Shift-JIS strings in cells_ and mirrors them into a
 * read-only QTableWidget, with one item per cell whose text is converted on each ShowCell.
 * GridWidget is the Qt side, passing current-cell changes and double-clicks back to the control. A
 * move made in Qt is first undone and then replayed through SelectCell, so OnSelectCell can refuse
 * it. moving_ marks this code's own setCurrentCell and setRowCount calls, so the change signal
 * they may raise is not taken for a user's move.
 */
#include "platform/ui/grid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <QTableWidget>

#include "platform/ui/forms.h"
#include "platform/ui/host.h"

using vesk::ui::FromSjis;

namespace {
// WidgetAs is a static cast with no check; it relies on the constructor having made a GridWidget
// for this control.
QTableWidget* Table(const TStringGrid* grid) { return vesk::ui::WidgetAs<QTableWidget>(grid); }
}  // namespace

class GridWidget : public vesk::ui::Host<QTableWidget> {
public:
    GridWidget(TStringGrid& grid, QWidget* parent) : Host(grid, parent) {
        horizontalHeader()->hide();
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(24);
        // A zero minimum lets SetColWidth narrow a column all the way to nothing.
        horizontalHeader()->setMinimumSectionSize(0);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        // While the control is being deleted ControlAs gives null and the change is dropped.
        connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
            if (TStringGrid* g = ControlAs<TStringGrid>()) g->OnCurrentCellChanged(row, col);
        });
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QTableWidget::mouseDoubleClickEvent(e);
        TStringGrid* g = ControlAs<TStringGrid>();
        if (g && g->OnDblClick) RunHandler([&] { g->OnDblClick(); });
    }
    // Typing never jumps to a cell that starts with the letters typed.
    void keyboardSearch(const QString&) override {}
};

TStringGrid::TStringGrid(TControl* parent) {
    new GridWidget(*this, vesk::ui::WidgetOf(parent));
    // Columns go first: cols_ is 0 until then, and SetRowCount gives each new row cols_ cells.
    SetColCount(5);
    SetRowCount(5);
}

int TStringGrid::ColWidth(int col) const { return Table(this)->columnWidth(col); }
void TStringGrid::SetColWidth(int col, int width) { Table(this)->setColumnWidth(col, width); }

void TStringGrid::SetColor(TColor color) {
    QPalette palette = Table(this)->palette();
    palette.setColor(QPalette::Base, QColor(RedOf(color), GreenOf(color), BlueOf(color)));
    Table(this)->setPalette(palette);
}

void TStringGrid::SetColCount(int cols) {
    if (cols < 0) cols = 0;
    cols_ = cols;
    // Each stored row is padded with empty strings or cut to the new width, so text in removed
    // columns is lost.
    for (auto& row : cells_) row.resize(static_cast<size_t>(cols));
    Table(this)->setColumnCount(cols);
    // Every cell is shown again: ShowCell makes the items missing from new columns and refreshes
    // the rest.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < cols; ++c) ShowCell(c, r);
}

void TStringGrid::SetRowCount(int rows) {
    if (rows < 0) rows = 0;
    const int old = RowCount();
    // For example, going from 5 to 8 rows with 5 columns appends three rows of five empty strings.
    cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols_)));
    // Shrinking the table can move Qt's current cell, and that signal must not count as a user's
    // move.
    moving_ = true;
    Table(this)->setRowCount(rows);
    moving_ = false;
    // Only new rows need items; old rows keep theirs.
    for (int r = old; r < rows; ++r)
        for (int c = 0; c < cols_; ++c) ShowCell(c, r);
    // A selected row that was cut off moves to the last row, e.g. row_ 7 with 5 rows becomes 4;
    // when only the fixed row is left, row_ is not changed.
    if (row_ >= rows && rows > FixedRows()) row_ = rows - 1;
}

std::string TStringGrid::Cell(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, const std::string& sjisText) {
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return;
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = sjisText;
    ShowCell(col, row);
}

void TStringGrid::ShowCell(int col, int row) {
    QTableWidget* table = Table(this);
    QTableWidgetItem* it = table->item(row, col);
    if (!it) {
        it = new QTableWidgetItem();
        // Whether a cell is fixed is settled once, when its item is made; fixed items cannot be
        // selected.
        const bool fixed = row < FixedRows() || col < FixedCols();
        if (fixed) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(table->palette().button());
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        table->setItem(row, col, it);
    }
    it->setText(FromSjis(cells_[static_cast<size_t>(row)][static_cast<size_t>(col)]));
}

void TStringGrid::SelectCell(int col, int row) {
    // Fixed and outside cells return before OnSelectCell is asked, so the handler only sees
    // selectable cells.
    if (col < FixedCols() || row < FixedRows() || col >= cols_ || row >= RowCount()) return;
    bool canSelect = true;
    if (OnSelectCell) RunHandler([&] { OnSelectCell(col, row, canSelect); });
    if (!canSelect) return;
    col_ = col;
    row_ = row;
    moving_ = true;
    Table(this)->setCurrentCell(row, col);
    moving_ = false;
}

void TStringGrid::OnCurrentCellChanged(int row, int col) {
    if (moving_ || row < 0 || col < 0) return;
    const int wantCol = col, wantRow = row;
    // Put Qt's current cell back until the handler has allowed the move.
    moving_ = true;
    // Qt goes back to the stored cell while the handler decides; if the handler refuses, the cell
    // stays there.
    if (row_ < RowCount() && col_ < cols_) Table(this)->setCurrentCell(row_, col_);
    moving_ = false;
    SelectCell(wantCol, wantRow);
}
