#include "TermSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "KqConsole.h"
#include "KqTermRequest.h"

namespace {

int aiPipe[2] = {-1, -1};
std::function<void()> xOnTermStored;

void TermHandlerP(int) {
  // a load running on the window's thread sees it between its items
  termrequest::SetP();
  const char c = 1;
  const ssize_t iRes = write(aiPipe[1], &c, 1);
  (void)iRes;
}

}  // namespace

void TermSignalCloseP(std::function<void()> xOnTerm) {
  xOnTermStored = std::move(xOnTerm);
  if (aiPipe[0] >= 0) return;
  if (pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    LogP(QStringLiteral("signal pipe: not available"), ltWarning);
    return;
  }
  auto* xNotifier = new QSocketNotifier(aiPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(xNotifier, &QSocketNotifier::activated, xNotifier, [] {
    char ac[16];
    while (read(aiPipe[0], ac, sizeof ac) > 0) {
    }
    LogP(QStringLiteral("signal: close requested"), ltInfo);
    // a load that stopped for it has ended: the next one reads whole
    termrequest::ClearP();
    if (xOnTermStored) xOnTermStored();
  });
  struct sigaction xSa = {};
  xSa.sa_handler = TermHandlerP;
  sigemptyset(&xSa.sa_mask);
  xSa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &xSa, nullptr);
  sigaction(SIGINT, &xSa, nullptr);
}
