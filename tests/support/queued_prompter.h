#pragma once

#include "app/prompter.h"

#include <QQueue>
#include <QStringList>

#include <functional>

// A Prompter for tests: records what was shown and answers from queues.
// An empty queue answers "not answered" (0), -1 for choose(), and an empty
// path (cancelled) for the pickers.
class QueuedPrompter : public Prompter {
 public:
  QStringList messages;
  QStringList errors;
  QList<int> questionsAsked;  // kinds, in order
  QList<int> questionDefaults;
  QStringList choices;  // texts passed to choose()
  QStringList foldersStartedAt;
  QStringList filesStartedAt;

  QQueue<int> answers;
  QQueue<int> choiceAnswers;
  QStringList listTexts;  // texts passed to chooseFromList()
  QList<QStringList> listItems;
  QQueue<int> listAnswers;
  QQueue<QString> folders;
  QQueue<QString> files;
  QStringList saveFilesStartedAt;
  QStringList saveFilters;
  QQueue<QString> saveFiles;

  // Runs while a message is up, as a modal box lets timers run.
  std::function<void(const QString &)> whileShown;

  void showMessage(const QString &text) override {
    messages << text;
    if (whileShown) whileShown(text);
  }
  void showError(const QString &text) override { errors << text; }
  int askQuestion(int kind, int defaultButton, bool) override {
    questionsAsked << kind;
    questionDefaults << defaultButton;
    return answers.isEmpty() ? 0 : answers.dequeue();
  }
  int choose(const QString &text, const QStringList &, int) override {
    choices << text;
    return choiceAnswers.isEmpty() ? -1 : choiceAnswers.dequeue();
  }
  int chooseFromList(const QString &text, const QStringList &items, int) override {
    listTexts << text;
    listItems << items;
    return listAnswers.isEmpty() ? -1 : listAnswers.dequeue();
  }
  QString pickFolder(const QString &start) override {
    foldersStartedAt << start;
    return folders.isEmpty() ? QString() : folders.dequeue();
  }
  QString pickOpenFile(const QString &start, const QString &) override {
    filesStartedAt << start;
    return files.isEmpty() ? QString() : files.dequeue();
  }
  QString pickSaveFile(const QString &start, const QString &filter) override {
    saveFilesStartedAt << start;
    saveFilters << filter;
    return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
  }
  void clear() {
    messages.clear();
    errors.clear();
    questionsAsked.clear();
    questionDefaults.clear();
    choices.clear();
  }
};
