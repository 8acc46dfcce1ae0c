/*
 * Prints the banner, parses the arguments, runs the handler's command against a device manager it
 * creates and initializes, and returns that status, or the initialization failure, as the exit
 * code.
 */
#include "Fuseforge.h"

#include "Banner.h"
#include "CmdHelper.h"
#include "ConsoleColors.h"
#include "KoraDeviceManager_Win.h"
#include "QZCommandHandler.h"

int wmain(int argc, wchar_t* argv[]) {
  fuseforge::printBanner();

  CmdHelper<wchar_t> parser(L'/', L'-', false);
  parser.parse(argc, argv);

  QZCommandHandler handler;
  // Fuseforge owns its device manager rather than the process-wide one.
  auto* deviceManager = new KoraDeviceManager_Win();
  int status = deviceManager->initialize();
  if (status != RESULT_OK) {
    fuseforge::printRed("Error, Initialize device manager failed=%d!\n", status);
  } else {
    handler.initialize(deviceManager);
    status = handler.execute(parser);
  }
  // Released on both paths, before the manager it points to is deleted.
  handler.release();
  deviceManager->release();
  delete deviceManager;
  return status;
}
