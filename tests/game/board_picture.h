// tests/game/board_picture.h: write a text picture of the board into `board` and read it back.
// Threads: the test's own. A picture is eight lines of eight digits, row 0 first; digit = kind.
// Blank lines and leading or trailing spaces are ignored, so raw string literals can be indented.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/globals.h"

// The picture's rows, trimmed, blank lines dropped; throws unless there are eight of eight cells.
inline std::vector<std::string> picture_rows(const std::string& picture) {
    std::vector<std::string> rows;
    std::istringstream lines(picture);
    std::string line;
    while (std::getline(lines, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        rows.push_back(line.substr(first, last - first + 1));
    }
    if (rows.size() != board_size)
        throw std::invalid_argument("board picture needs 8 rows:\n" + picture);
    for (const std::string& row : rows) {
        if (row.size() != board_size)
            throw std::invalid_argument("board picture row needs 8 cells: " + row);
    }
    return rows;
}

// The same picture in the form board_picture() returns: eight lines, each ended by '\n'.
inline std::string canonical_picture(const std::string& picture) {
    std::string out;
    for (const std::string& row : picture_rows(picture)) out += row + '\n';
    return out;
}

inline void set_board_picture(const std::string& picture) {
    const std::vector<std::string> rows = picture_rows(picture);
    for (int row = 0; row < board_size; ++row) {
        for (int col = 0; col < board_size; ++col) {
            const char cell = rows[row][col];
            if (cell < '0' || cell > '9')
                throw std::invalid_argument("board picture cell is not a digit: " + rows[row]);
            board[cell_index(col, row)].store(cell - '0');
        }
    }
}

// Kinds above 9 read back as '?'.
inline std::string board_picture() {
    std::string out;
    for (int row = 0; row < board_size; ++row) {
        for (int col = 0; col < board_size; ++col) {
            const int kind = board[cell_index(col, row)].load();
            out += kind >= 0 && kind <= 9 ? static_cast<char>('0' + kind) : '?';
        }
        out += '\n';
    }
    return out;
}

// Whether any cell of the board lies in a line of three or more of its kind, along a column or
// a row. Written apart from the game's own run finder, so tests can check it against this.
inline bool board_has_run() {
    auto kind = [](int col, int row) { return board[cell_index(col, row)].load(); };
    for (int col = 0; col < board_size; ++col) {
        for (int row = 0; row < board_size; ++row) {
            const int k = kind(col, row);
            if (row + 2 < board_size && kind(col, row + 1) == k && kind(col, row + 2) == k)
                return true;
            if (col + 2 < board_size && kind(col + 1, row) == k && kind(col + 2, row) == k)
                return true;
        }
    }
    return false;
}

// Settled, and no swap on it makes a line: kind (2*col + row) mod 5.
inline const char* const dead_board = R"(
    02413024
    13024130
    24130241
    30241302
    41302413
    02413024
    13024130
    24130241
)";
