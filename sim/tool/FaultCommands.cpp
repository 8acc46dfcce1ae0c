// fault: failures on demand for tests.
#include <iostream>

#include "SimRequest.h"
#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

// A linear search over the registered kinds by exact name. It returns nullptr when no kind
// matches.
const FaultKind* findKind(const std::string& name) {
  for (const FaultKind& kind : faultKinds()) {
    if (kind.name == name) {
      return &kind;
    }
  }
  return nullptr;
}

// Loads, clears and saves one controller at a time. The first load or save failure returns, and
// controllers handled before it stay cleared.
int clearFaults(qzsim::StateStore::Session& session, const std::vector<int>& ids) {
  for (int id : ids) {
    qzsim::ControllerState state;
    if (!session.load(id, state)) {
      return failure(session.error());
    }
    state.faults.clear();
    if (!session.save(state)) {
      return failure(session.error());
    }
  }
  std::cout << "faults cleared\n";
  return EXIT_OK;
}

int clearFaults(const Args& args) {
  if (args.size() > 1) {
    return usageError("fault clear takes at most a controller number");
  }
  if (args.size() == 1) {
    return withController(args[0], [](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
      // Only the controller's id is passed on. clearFaults loads that controller again through the
      // session before clearing it.
      return clearFaults(session, {state.id});
    });
  }
  auto session = openSession();
  if (!session) {
    return EXIT_FAILED;
  }
  // Without a number, every listed controller is cleared. When none are listed, it only prints the
  // message.
  return clearFaults(*session, session->controllerIds());
}

int listFaults() {
  auto session = openSession();
  if (!session) {
    return EXIT_FAILED;
  }
  // Prints one line per fault, prefixed by its controller id. Controllers without faults print
  // nothing.
  for (int id : session->controllerIds()) {
    qzsim::ControllerState state;
    if (!session->load(id, state)) {
      return failure(session->error());
    }
    for (const qzsim::Fault& fault : state.faults.faults()) {
      std::cout << id << " " << fault.describe() << "\n";
    }
  }
  return EXIT_OK;
}

int addFault(const Args& args) {
  if (args.size() < 2) {
    return usageError("fault needs a controller number and a control code or fault kind");
  }
  qzsim::Fault fault;
  // A control code is tried first, so a word that parses as a code is never taken as a kind name.
  if (uint32_t code = 0; qzsim::code::parse(args[1].c_str(), code)) {
    fault.code = code;
  } else if (findKind(args[1]) != nullptr) {
    fault.kind = args[1];
  } else {
    return usageError("'" + args[1] + "' is neither a control code nor a fault kind (see 'qzsim help fault')");
  }
  // Options come in option/value pairs after the code. An option left without a value is refused.
  for (size_t i = 2; i < args.size(); i += 2) {
    const std::string& option = args[i];
    uint64_t value = 0;
    if (i + 1 >= args.size()) {
      return usageError(option + " needs a value");
    }
    const std::string& text = args[i + 1];
    const bool requestOption = option == "--address" || option == "--offset" || option == "--index";
    // The request-only options are accepted only while the fault's kind is request.
    if (requestOption && fault.kind != "request") {
      return usageError(option + " applies to control codes only");
    }
    // --address and --offset fill the same field. Giving both, or either one twice, is refused.
    if ((option == "--address" || option == "--offset") && parseUnsigned(text, 0xFFFFFFFF, value)) {
      if (fault.address) {
        return usageError("give --address or --offset once");
      }
      fault.address = static_cast<uint32_t>(value);
    } else if (option == "--index" && parseUnsigned(text, 0xFF, value)) {
      fault.index = static_cast<uint32_t>(value);
    } else if (option == "--nth" && parseUnsigned(text, 0xFFFFFFFF, value) && value > 0) {
      fault.nth = static_cast<uint32_t>(value);
    } else if (option == "--address" || option == "--offset" || option == "--index" || option == "--nth") {
      return usageError("'" + text + "' is not a valid value for " + option);
    } else {
      return usageError("fault: unexpected '" + option + "'");
    }
  }
  return withController(args[0], [&fault](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
    state.faults.add(fault);
    if (!session.save(state)) {
      return failure(session.error());
    }
    std::cout << "controller " << state.id << ": fault " << fault.describe() << "\n";
    return EXIT_OK;
  });
}

int runFault(const Args& args) {
  // clear takes the remaining words, and list works only when it stands alone. Anything else is
  // read as a fault, so "list 3" names controller "list".
  if (!args.empty() && args[0] == "clear") {
    return clearFaults(Args(args.begin() + 1, args.end()));
  }
  if (args.size() == 1 && args[0] == "list") {
    return listFaults();
  }
  return addFault(args);
}

std::string faultHelp() {
  std::string text = "Control codes (by number or name):\n";
  // Walks the codes from FIRST to LAST in steps of 4, printing each one's number and name.
  for (uint32_t c = qzsim::code::FIRST; c <= qzsim::code::LAST; c += 4) {
    text += "  " + qzsim::hex(c, 6) + " " + qzsim::code::name(c) + "\n";
  }
  text += "Other fault kinds:\n";
  for (const FaultKind& kind : faultKinds()) {
    // Pads kind names to 12 columns, or one space when a name is longer.
    text += "  " + kind.name + std::string(kind.name.size() < 12 ? 12 - kind.name.size() : 1, ' ') + kind.summary + "\n";
  }
  return text;
}

Registrar<Command> fault({"fault", "fault N CODE|KIND [options]",
                          "Makes controller N fail a control code (or another event) on demand.",
                          "  --address A, --offset O   only requests whose address word is A (register, eFuse offset)\n"
                          "  --index I                 only requests for patch item I (payload byte 0)\n"
                          "  --nth K                   only the Kth matching call from now (default: every call)\n"
                          "A failed request changes nothing.\n"
                          "  fault clear [N]           removes the faults of every controller (or of N)\n"
                          "  fault list                lists the faults: controller, code or kind, calls seen\n",
                          runFault, 60, faultHelp},
                         registerCommand);

// Registers two extra fault kinds alongside the control codes, for disabling and enabling the
// controller.
const Registrar<FaultKind> kinds[] = {
    {{"disable", "disabling the controller fails"}, registerFaultKind},
    {{"enable", "enabling the controller fails (it stays disabled)"}, registerFaultKind},
};

} // namespace
} // namespace qzsimtool
