/*
 * Program entry: passes the command line to CQZWinDialogApp::Run and exits with its result.
 */
#include "CQZWinDialogApp.h"

int main(int argc, char** argv) { return CQZWinDialogApp::Run(argc, argv); }
