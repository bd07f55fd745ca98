#pragma once

#include "ui/fit_text_delegate.h"
#include "ui/main/ledger_editor.h"

#include <QMainWindow>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct AppState;
class BookSaver;
class Prompter;
class SettingsStore;
class LedgerGridModel;
class PersianKeyboard;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QContextMenuEvent;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableView;
class QToolButton;
class Tfm_main;
class GridExportActions;
class MainBudget;
class Tfm_import;

// The grid's cell editors: the description is edited in place; the amount
// editor only shows the amount buffer and never takes typed text.
class GridDelegate : public FitTextDelegate {
  Q_OBJECT
 public:
  explicit GridDelegate(Tfm_main &window, QObject *parent = nullptr);
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

  // The editor open now, or nullptr.
  QWidget *openEditor() const { return editor_; }
  QModelIndex openIndex() const { return index_; }
  // Writes the open editor's text to the table and closes it.
  void commitAndClose();
  // Whether the open description editor holds text the table has not, and
  // writing it there while the editor stays open (the user may go on typing).
  bool editPending() const;
  void commitKeepingOpen();

 protected:
  bool eventFilter(QObject *object, QEvent *event) override;

 private:
  Tfm_main &window_;
  mutable QPointer<QWidget> editor_;
  mutable QPersistentModelIndex index_;
};

// The main window: the ledger grid, the category pictures with their totals,
// the date selectors, the on-screen keyboard and the menus. The editing
// rules are LedgerEditor's; this window forwards its events there.
class Tfm_main : public QMainWindow, private GridHost {
  Q_OBJECT
 public:
  // What the start-up needs from the other windows and the system. Every
  // member has a default; tests replace them.
  struct StartupHooks {
    std::function<bool()> languageSupported;  // MiddleEastLanguageSupported
    std::function<void()> showSplash;         // nothing
    std::function<void()> showFindPath;       // nothing: the proposal stays
    std::function<bool()> showPassword;       // true: the right password was typed;
                                              // unset: the book stays hidden
    std::function<QString()> programFolder;   // the folder of the program file
    std::function<QString()> ownDataFolder;   // the user's data folder for the program
    // Whether a folder is a disk mounted there; IsMountPoint.
    std::function<bool(const QString &)> isMountPoint;
  };
  // The menu commands carried out by other windows; unset ones do nothing.
  struct Commands {
    std::function<void()> N15Click, N20Click, N27Click, N30Click;  // data folder, password
    std::function<void()> N18Click, N31Click;                      // the two reports
    std::function<void()> N28Click;                                // about screen
    std::function<void()> NBudgetClick, NBudgetReportClick;        // the monthly plan
  };

  Tfm_main(AppState &state, SettingsStore &store, Prompter &prompter, QWidget *parent = nullptr);
  ~Tfm_main() override;

  void setStartupHooks(const StartupHooks &hooks);
  void setCommands(const Commands &commands);

  LedgerEditor &editor() { return *editor_; }
  // The plan's bars, tooltips and note on the pictures, and its changes.
  MainBudget &budget() { return *budget_; }
  // Locks, watches and saves the book (at a pause, at the session's end, at exit).
  BookSaver &saver() { return *saver_; }
  // Writes the text of an open cell editor into the book and closes it.
  void finishEditing();
  LedgerGridModel &gridModel() { return *model_; }
  QTableView *sg1 = nullptr;
  QComboBox *cm_sal = nullptr;
  QComboBox *cm_mah = nullptr;
  QLabel *label11 = nullptr;
  QFrame *Panel1 = nullptr;
  QFrame *Shape1 = nullptr;  // frame of the date band
  QFrame *Shape2 = nullptr;  // frame of the grid
  QPushButton *Button9 = nullptr;
  QGroupBox *rg1 = nullptr;
  PersianKeyboard *pl_key = nullptr;
  // The grid's copy, CSV, print and PDF items and its context menu.
  GridExportActions *exportActions = nullptr;
  // The line under the window that says saving is off, and why, with what
  // lets the user save again; shown only while saving is off.
  QWidget *pn_saving = nullptr;
  QLabel *lb_saving = nullptr;
  QPushButton *bt_saveAgain = nullptr;
  QPushButton *bt_saveCopy = nullptr;
  QWidget *clientArea() const { return client_; }
  class QScrollArea *clientScroll() const {
    return clientScroll_;
  }
  // button(1..10): the category's control; label(1..10): Label1 ... Label10.
  QAbstractButton *categoryButton(int category) const;
  QLabel *totalLabel(int label) const;
  QAction *menuItem(const QString &name) const;  // N1 ... N31

  // Whether the start-up sequence has run (it runs on the first showing).
  bool started() const { return started_; }
  // Whether the book is out of sight: from the load of a book with a
  // password until the password has been typed. Nothing of it is drawn then:
  // the grid's model gives no text, the totals are empty, the client area
  // is hidden and the menus are shut.
  bool bookConcealed() const { return concealed_; }

  // The handlers.
  void FormShow();
  void ButtonClick(int category);  // Button1Click ... Button10Click
  void rg1Click(int item);
  void cm_mahChange();
  void N25Click();
  void N13Click();
  void N23Click();
  void KeyboardLetterClick(const QString &letter);
  void NRepeatClick();          // repeat the selected entries into the selected month
  void NRepeatPreviousClick();  // select the entries of the month before
  void NHelpClick();            // the guide
  class Tfm_help *fm_help() const {
    return fm_help_;
  }
  void NUndoClick();
  void NRedoClick();
  // Brings the entries of a CSV, Excel or QIF file in, through the preview.
  void NImportClick();
  // The preview of the last import (made on first use), or nullptr.
  Tfm_import *importWindow() const { return fm_import_.get(); }
  // Where the import remembers its mappings: beside the settings file.
  void setImportMapsPath(const QString &path) { importMapsPath_ = path; }

  // The grid's context menu (right click, the Menu key).
  QMenu *pm_sg1 = nullptr;
  // Table rows that hold a selected cell of the grid, in order; the current
  // row when nothing is selected.
  std::vector<int> selectedRows() const;
  // Selects these table rows whole in the grid.
  void selectRows(const std::vector<int> &rows);

  // A data folder to propose when none is set: the program's own folder
  // where the platform allows it (Windows, not a build or system folder)
  // and it can be written, otherwise the user's data folder for the program
  // (ownFolder, or the system's place for it; not made here). Ends
  // with a separator.
  static QString ProposedDataFolder(const QString &programFolder, const QString &ownFolder = {});
  // Makes a proposed folder that does not exist yet, private to the user;
  // false when it is not there afterwards.
  static bool MakeProposedFolder(const QString &folder);
  // Copies a damaged book aside in its folder; returns the copy's path, or
  // an empty text when it could not be copied.
  static QString KeepDamagedLedger(const QString &ledgerPath, const QDateTime &now);

 signals:
  // The start-up sequence has run to its end (or stopped on the way).
  void startupFinished();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *object, QEvent *event) override;

 private:
  friend class GridDelegate;
  class TableFollower;

  // GridHost
  void focusGrid() override;
  void openCellEditor() override;
  void totalsChanged() override;
  void showNote(const QString &text) override;
  // The line under the grid tells what the amount column's keys do while
  // that column is current.
  void showColumnHint();

  void FormCreate();
  // Places the controls for the client area's size.
  void layoutClient();
  void layoutPanel(int squeeze);
  void buildClient();
  void buildPanel();
  void buildMenus();
  void buildGridContextMenu();
  void sg1ContextPopup(const QContextMenuEvent *event);
  void historyChanged();
  void buildSavingLine();
  void savingStateChanged();
  void NSaveAgainClick();
  void NSaveCopyClick();
  void runStartup();
  void concealBook(bool concealed);
  void sg1Exit();
  // The focus left the grid for `next`: the leave check, after the
  // button's release when a mouse press took the focus.
  void leaveGrid(QWidget *next, bool byMouse);
  void menuBarFocusChanged(QWidget *old, QWidget *now);
  void syncViewCurrent();
  void viewCurrentChanged(const QModelIndex &current);
  // One key event from the grid or its editor; true when it was dealt with
  // and must go no further.
  bool gridKeyPress(QKeyEvent *event, bool inEditor);
  bool gridKeyEvent(QObject *target, QEvent *event, bool inEditor);
  void guarded(const std::function<void()> &handler);
  bool shortcutWanted(const QKeyEvent *event, QObject *target) const;

  AppState &state_;
  SettingsStore &store_;
  Prompter &prompter_;
  StartupHooks hooks_;
  Commands commands_;
  std::unique_ptr<LedgerGridModel> model_;
  std::unique_ptr<LedgerEditor> editor_;
  std::unique_ptr<Tfm_import> fm_import_;
  QString importMapsPath_;
  std::unique_ptr<TableFollower> follower_;
  std::unique_ptr<BookSaver> saver_;
  GridDelegate *delegate_ = nullptr;
  MainBudget *budget_ = nullptr;
  QWidget *client_ = nullptr;
  class QScrollArea *clientScroll_ = nullptr;
  bool keyboardShown_ = false;
  class Tfm_help *fm_help_ = nullptr;
  std::array<QAbstractButton *, 10> buttons_{};
  std::array<QLabel *, 10> labels_{};
  QButtonGroup *rg1Group_ = nullptr;
  QLabel *amountHint_ = nullptr;
  QAction *N25 = nullptr;
  QAction *NRepeat = nullptr;
  QAction *NRepeatPrevious = nullptr;
  QAction *NUndo = nullptr;
  QAction *NRedo = nullptr;
  QAction *NBudget = nullptr;
  QAction *NBudgetReport = nullptr;
  bool started_ = false;
  bool concealed_ = false;
  bool startupQueued_ = false;
  bool syncing_ = false;
  bool forwarding_ = false;
  // The leave check waiting for the release of the button that took the focus.
  QMetaObject::Connection pendingExit_;
  // The menu bar has the focus from the grid, to give back when it is done.
  bool focusLentToMenu_ = false;
};
