/*
 * Only a ConversionError is turned into false; any other exception reaches the caller.
 */
#include "app/prompter.h"

#include "text/conversion_error.h"

bool RunGuarded(Prompter &prompter, const std::function<void()> &handler) {
  try {
    handler();
    return true;
  } catch (const ConversionError &e) {
    prompter.showError(e.message());
    return false;
  }
}
