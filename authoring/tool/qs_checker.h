// The scene checker: reads books, trigger indexes and projects as the game reads them and
// reports what would go wrong in play, one problem per line with the statement's number.
#pragma once

#include <set>
#include <string>
#include <vector>

struct CheckProblem {
    std::string file;
    int line = 1;  // statement number in the book (from 1), or string number in an index
    bool warning = false;
    std::string message;
    std::string step;  // name of the project step the statement came from, when known

    // "file:line: message" ("file:line: warning: message" for a warning).
    std::string Text() const;
};

class SceneChecker {
public:
    // `gameDir`: the game's folder (empty: the current directory).
    explicit SceneChecker(std::string gameDir = "");

    // A .book, .idx, .prj or a folder of them; false when the path cannot be read at all.
    bool CheckPath(const std::string& path);
    bool CheckBookFile(const std::string& path);
    bool CheckIndexFile(const std::string& path);
    bool CheckProjectFile(const std::string& path);

    // Book and index bytes held in memory. `shown` names them in the problems, `bookFileName`
    // is the book's own name (as an index names it); `stepOf` maps a statement number to the
    // step it came from (empty: none).
    void CheckBook(const std::string& shown, const std::string& bookFileName, const std::string& bytes,
                   const std::vector<std::string>& stepOfStatement = {});
    void CheckIndex(const std::string& shown, const std::string& idxFileName, const std::string& bytes,
                    const std::string* bookBytes, bool bookExists);

    // Cross-file warnings: books nothing reaches. Call once after the files are checked.
    void Finish();

    const std::vector<CheckProblem>& problems() const { return problems_; }
    bool hasErrors() const;
    void clear() { problems_.clear(); checkedBooks_.clear(); }

private:
    void checkBook(const std::string& shown, const std::string& bookFileName, const std::string& bytes,
                   const std::vector<std::string>& steps);
    std::string gamePath(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void add(const std::string& file, int line, bool warning, const std::string& message,
             const std::vector<std::string>* steps = nullptr);

    std::string game_;
    std::vector<CheckProblem> problems_;
    struct CheckedBook {
        std::string shown;
        std::string name;
    };
    std::vector<CheckedBook> checkedBooks_;
};

// The statements the compiler writes for one step of a project.
constexpr int kStatementsPerStep = 16;
