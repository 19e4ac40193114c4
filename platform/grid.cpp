/*
 * A string grid on QTableWidget that keeps its own Shift-JIS cell texts in cells_, one vector of
 * cols_ strings per row, and mirrors them into Qt items as UTF-8. Cells in fixed rows or columns
 * are not selectable and get the button background. Every selection goes through SelectCell, which
 * asks OnSelectCell first. Qt's own current-cell changes are caught, put back, and replayed
 * through SelectCell, and moving_ keeps the grid's own setCurrentCell calls from being caught
 * again.
 */
#include "platform/grid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "platform/base/sjis.h"
#include "platform/forms.h"

namespace {

QString FromSjis(const std::string& sjis) { return QString::fromStdString(vesk::SjisToUtf8(sjis)); }

}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Rows are 24 pixels high by default.
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setMinimumSectionSize(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { OnCurrentCellChanged(row, col); });
    // A new grid starts with 5 columns and 5 rows of empty cells.
    SetColCount(5);
    SetRowCount(5);
}

void TStringGrid::SetColCount(int cols) {
    if (cols < 0) cols = 0;
    cols_ = cols;
    // Resizes every row, so that cells_ stays rows × cols before Qt's column count changes.
    for (auto& row : cells_) row.resize(static_cast<size_t>(cols));
    setColumnCount(cols);
    // ShowCell creates items for new columns and refreshes the texts of the kept ones.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < cols; ++c) ShowCell(c, r);
}

void TStringGrid::SetRowCount(int rows) {
    if (rows < 0) rows = 0;
    const int old = RowCount();
    // New rows come filled with cols_ empty strings.
    cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols_)));
    // Qt may move its current cell when rows go away; moving_ stops that from running the
    // selection logic.
    moving_ = true;
    setRowCount(rows);
    moving_ = false;
    for (int r = old; r < rows; ++r)
        for (int c = 0; c < cols_; ++c) ShowCell(c, r);
    // Shrinking keeps the selected row inside the grid unless only fixed rows remain: with row_ 7,
    // rows 5 and one fixed row, row_ becomes 4.
    if (row_ >= rows && rows > FixedRows()) row_ = rows - 1;
}

std::string TStringGrid::Cell(int col, int row) const {
    // Out-of-range cells read as empty rather than failing.
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, const std::string& sjisText) {
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount()) return;
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = sjisText;
    ShowCell(col, row);
}

void TStringGrid::ShowCell(int col, int row) {
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem();
        // Fixed or normal is decided only when the item is created; later visits only update its
        // text.
        const bool fixed = row < FixedRows() || col < FixedCols();
        if (fixed) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        setItem(row, col, it);
    }
    it->setText(FromSjis(cells_[static_cast<size_t>(row)][static_cast<size_t>(col)]));
}

void TStringGrid::SelectCell(int col, int row) {
    // A fixed or out-of-range target is ignored without asking the handler.
    if (col < FixedCols() || row < FixedRows() || col >= cols_ || row >= RowCount()) return;
    bool canSelect = true;
    // canSelect starts true and the handler may clear it; if the handler throws, whatever value it
    // had set so far stands.
    if (OnSelectCell) RunHandler([&] { OnSelectCell(col, row, canSelect); });
    if (!canSelect) return;
    col_ = col;
    row_ = row;
    moving_ = true;
    setCurrentCell(row, col);
    moving_ = false;
}

void TStringGrid::OnCurrentCellChanged(int row, int col) {
    // Ignores signals raised by the grid's own setCurrentCell calls, and the -1 position Qt
    // reports when there is no current cell.
    if (moving_ || row < 0 || col < 0) return;
    const int wantCol = col, wantRow = row;
    // Put Qt's current cell back until the handler has allowed the move.
    moving_ = true;
    // Puts Qt back on the last allowed cell, if that cell still exists, before asking whether the
    // move may happen.
    if (row_ < RowCount() && col_ < cols_) setCurrentCell(row_, col_);
    moving_ = false;
    SelectCell(wantCol, wantRow);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt's base handling runs first, then the double-click handler.
    QTableWidget::mouseDoubleClickEvent(e);
    if (OnDblClick) RunHandler([&] { OnDblClick(); });
}
