// A grid of text cells (TStringGrid): Shift-JIS cells, one fixed row and one fixed column drawn
// like headers, exact column widths, and no editing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class TStringGrid : public TControl {
public:
    explicit TStringGrid(TControl* parent);

    int RowCount() const { return static_cast<int>(cells_.size()); }
    // New rows are empty; rows cut off lose their cells.
    void SetRowCount(int rows);
    int ColCount() const { return cols_; }
    void SetColCount(int cols);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }
    // The background of the cells.
    void SetColor(TColor color);

    // The cell's text (Shift-JIS); empty outside the grid.
    std::string Cell(int col, int row) const;
    // Ignored outside the grid.
    void SetCell(int col, int row, const std::string& sjisText);

    // The selected cell (the first non-fixed cell at start).
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Selects a cell as a click on it would: asks OnSelectCell and moves there when allowed.
    // Fixed cells are never selected.
    void SelectCell(int col, int row);

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void()> OnDblClick;

private:
    friend class GridWidget;
    void ShowCell(int col, int row);
    void OnCurrentCellChanged(int row, int col);

    int cols_ = 0;
    std::vector<std::vector<std::string>> cells_;
    int col_ = 1, row_ = 1;
    bool moving_ = false;
};
