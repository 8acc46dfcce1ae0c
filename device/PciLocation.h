// A controller's PCI location and the one way its texts are read.
#pragma once
#include <cstdint>
#include <string>

struct PciLocation {
  uint8_t bus = 0;
  uint8_t device = 0;    // 0 to 31
  uint8_t function = 0;  // 0 to 7

  static constexpr uint8_t DEVFN_DEVICE_MASK = 0x1F;
  static constexpr unsigned DEVFN_FUNCTION_SHIFT = 5;

  // The devfn byte: device in bits 4:0, function in bits 7:5.
  uint8_t devfn() const { return static_cast<uint8_t>((device & DEVFN_DEVICE_MASK) | (function << DEVFN_FUNCTION_SHIFT)); }
  static PciLocation fromDevfn(uint8_t bus, uint8_t devfn) {
    return {bus, static_cast<uint8_t>(devfn & DEVFN_DEVICE_MASK), static_cast<uint8_t>(devfn >> DEVFN_FUNCTION_SHIFT)};
  }
  // The device manager's 16-bit form: bus in the low byte, devfn in the high byte.
  uint16_t busDevFn() const { return static_cast<uint16_t>(bus | devfn() << 8); }
  static PciLocation fromBusDevFn(uint16_t busDevFn) {
    return fromDevfn(static_cast<uint8_t>(busDevFn & 0xFF), static_cast<uint8_t>(busDevFn >> 8));
  }
};

// Reads "PCI bus 3, device 0, function 0" and every text of that shape: three
// decimal numbers, each after one or more non-digits, with nothing after the
// third. Each number keeps its low 8 bits. -1 when the text has another shape
// (outputs untouched), -2 when the match does not hold three numbers.
int parsePciLocation(const std::wstring& text, uint8_t* bus, uint8_t* device, uint8_t* function);
