/*
 * Serves every text of the program that changes with the language from one compile-time table of
 * rows, one per string id from kFirstId to kLastId, each with an English, a Chinese Simplified and
 * a Chinese Traditional text. load finds the row by subtracting kFirstId from the id, then picks
 * the column through tableLanguage, which folds any UI language into one of the three table
 * languages. The overload without a language uses the calling thread's UI language. format loads a
 * pattern that way and passes it, with the caller's variable arguments, to qz::formatWide. A
 * static_assert ties each row's position to its id, so lookups need no search, and the table holds
 * no state that changes.
 */
#include "StringTable.h"

#include "qz/platform.h"

#include <array>
#include <cstdarg>

namespace {

// One row of the table: an id and its text in the three table languages. The texts are pointers to
// wide string literals, which live for the whole program, so load can build its returned copy from
// them at any time.
struct Entry {
  // Must equal kFirstId plus the row's position in kEntries, which idsFollowPositions checks while
  // compiling.
  UINT id;
  // Served for every UI language whose primary language is not Chinese.
  const wchar_t* english;
  // Served for every Chinese sublanguage that tableLanguage does not send to the Traditional
  // column, Singapore and Chinese without a region among them.
  const wchar_t* simplified;
  // Served for SUBLANG_CHINESE_TRADITIONAL, Hong Kong and Macau.
  const wchar_t* traditional;
};

// Texts are exact, the English misspellings included: other tools and users
// match on them.
constexpr std::array<Entry, StringTable::kLastId - StringTable::kFirstId + 1> kEntries{{
    {IDS_OLE_INIT_FAILED, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
     L"OLE 初始化失败。请确认 OLE 库的版本正确。", L"OLE 初始化失敗。請確認 OLE 程式庫的版本正確。"},
    {IDS_ABOUTBOX, L"&About QZWinDialog...", L"&关于 QZWinDialog...", L"&關於 QZWinDialog..."},
    {IDS_EFUSE_REGISTER, L"eFuse Register", L"eFuse 寄存器", L"eFuse 暫存器"},
    {IDS_SOCKETS_INIT_FAILED, L"Windows sockets initialization failed.", L"Windows 套接字初始化失败。",
     L"Windows 通訊端初始化失敗。"},
    {IDS_OK, L"OK", L"确定", L"確定"},
    {IDS_CANCEL, L"Cancel", L"取消", L"取消"},
    {IDS_APPLY, L"Apply", L"应用", L"套用"},
    {IDS_REFRESH, L"Refresh", L"刷新", L"重新整理"},
    {IDS_WRITE, L"Write", L"写入", L"寫入"},
    {IDS_READ, L"Read", L"读取", L"讀取"},
    {IDS_SETTING, L"Setting", L"设置", L"設定"},
    {IDS_LANGUAGE, L"Language", L"语言", L"語言"},
    {IDS_ACCESS_METHOD, L"Access Method", L"访问方式", L"存取方式"},
    {IDS_MAC_ADDRESS, L"MAC Address", L"MAC 地址", L"MAC 位址"},
    {IDS_PCI_INFORMATION, L"PCI Information", L"PCI 信息", L"PCI 資訊"},
    {IDS_MODE, L"Mode:", L"模式：", L"模式："},
    {IDS_ENABLE, L"Enable", L"启用", L"啟用"},
    {IDS_DISABLE, L"Disable", L"禁用", L"停用"},
    {IDS_ERROR, L"Error", L"错误", L"錯誤"},
    {IDS_READ_MAC_FAILED, L"Read MAC address failed!", L"读取 MAC 地址失败！", L"讀取 MAC 位址失敗！"},
    {IDS_WRITE_MAC_FAILED, L"Write MAC address failed!", L"写入 MAC 地址失败！", L"寫入 MAC 位址失敗！"},
    {IDS_MAC_FORMAT_INVALID, L"MAC address format is invalid!", L"MAC 地址格式无效！", L"MAC 位址格式無效！"},
    {IDS_SUCCESS, L"Success", L"成功", L"成功"},
    {IDS_WRITE_MAC_SUCCEEDED, L"Write MAC address successfully!", L"写入 MAC 地址成功！", L"寫入 MAC 位址成功！"},
    {IDS_READ_PCI_FAILED, L"Read PCI Information failed!", L"读取 PCI 信息失败！", L"讀取 PCI 資訊失敗！"},
    {IDS_WRITE_PCI_FAILED, L"Write PCI Information failed!", L"写入 PCI 信息失败！", L"寫入 PCI 資訊失敗！"},
    {IDS_WRITE_PCI_SUCCEEDED, L"Write PCI Information successfully!", L"写入 PCI 信息成功！", L"寫入 PCI 資訊成功！"},
    {IDS_UPDATE, L"Update", L"更新", L"更新"},
    {IDS_INDEX, L"Index", L"索引", L"索引"},
    {IDS_ADDRESS, L"Address", L"地址", L"位址"},
    {IDS_VALUE, L"Value", L"值", L"數值"},
    {IDS_START, L"Start", L"开始", L"開始"},
    {IDS_STOP, L"Stop", L"停止", L"停止"},
    {IDS_INVALID_DATA_FORMAT, L"Invalid data format!", L"数据格式无效！", L"資料格式無效！"},
    {IDS_WRITE_PHY_FAILED, L"Write PHY register failed!", L"写入 PHY 寄存器失败！", L"寫入 PHY 暫存器失敗！"},
    {IDS_CLEAR, L"Clear", L"清除", L"清除"},
    {IDS_TOTAL, L"Total", L"总计", L"總計"},
    {IDS_AUTO_REFRESH, L"Auto Refresh (s)", L"自动刷新（秒）", L"自動重新整理（秒）"},
    {IDS_LOOPBACK_SUCCEEDED, L"Loopback test successfully!", L"环回测试成功！", L"迴路測試成功！"},
    {IDS_SELECT_AN_ITEM, L"Please select at least one item!", L"请至少选择一项！", L"請至少選擇一項！"},
    {IDS_LOOPBACK_FAILED, L"Loopback test failed!", L"环回测试失败！", L"迴路測試失敗！"},
    {IDS_APPLY_STABILITY_FAILED, L"Apply device stability optimization failed!", L"应用设备稳定性优化失败！",
     L"套用設備穩定性最佳化失敗！"},
    {IDS_WARNING, L"Warning", L"警告", L"警告"},
    {IDS_SELECT_LED_MODE, L"Please select an avaliable LED mode to write!", L"请选择一个可用的 LED 模式进行写入！",
     L"請選擇一個可用的 LED 模式進行寫入！"},
    {IDS_READ_LED_MODE_FAILED, L"Read LED mode failed!", L"读取 LED 模式失败！", L"讀取 LED 模式失敗！"},
    {IDS_WRITE_LED_MODE_FAILED, L"Write LED mode failed!", L"写入 LED 模式失败！", L"寫入 LED 模式失敗！"},
    {IDS_WRITE_LED_MODE_SUCCEEDED, L"Write LED mode successfully!", L"写入 LED 模式成功！", L"寫入 LED 模式成功！"},
    {IDS_READ_WOL_FAILED, L"Read WOL status failed!", L"读取 WOL 状态失败！", L"讀取 WOL 狀態失敗！"},
    {IDS_WRITE_WOL_FAILED, L"Write WOL status failed!", L"写入 WOL 状态失败！", L"寫入 WOL 狀態失敗！"},
    {IDS_WRITE_WOL_SUCCEEDED, L"Write WOL status successfully!", L"写入 WOL 状态成功！", L"寫入 WOL 狀態成功！"},
    {IDS_WRITE_PHY_SUCCEEDED, L"Write PHY register successfully!", L"写入 PHY 寄存器成功！", L"寫入 PHY 暫存器成功！"},
    {IDS_READ_PHY_SUCCEEDED, L"Read PHY register successfully!", L"读取 PHY 寄存器成功！", L"讀取 PHY 暫存器成功！"},
    {IDS_READ_PHY_FAILED, L"Read PHY register failed!", L"读取 PHY 寄存器失败！", L"讀取 PHY 暫存器失敗！"},
    {IDS_APPLY_STABILITY_SUCCEEDED, L"Apply device stability optimization successfully!", L"应用设备稳定性优化成功！",
     L"套用設備穩定性最佳化成功！"},
    {IDS_STABILITY_OPTIMIZATION, L"Device stability optimization", L"设备稳定性优化", L"設備穩定性最佳化"},
    {IDS_SIMULATE, L"Simulate", L"模拟", L"模擬"},
    {IDS_EXPORT, L"Export", L"导出", L"匯出"},
    {IDS_WRITE_CONFIG_FILE_FAILED, L"Write to config file failed!", L"写入配置文件失败！", L"寫入設定檔失敗！"},
    {IDS_WRITE_CONFIG_FILE_SUCCEEDED, L"Write to config file successfully!", L"写入配置文件成功！",
     L"寫入設定檔成功！"},
    {IDS_ENABLE_DEVICE_FAILED, L"Enable device failed!", L"启用设备失败！", L"啟用設備失敗！"},
    {IDS_ENABLE_DEVICE_SUCCEEDED, L"Enable device successfully!", L"启用设备成功！", L"啟用設備成功！"},
    {IDS_DISABLE_DEVICE_FAILED, L"Disable device failed!", L"禁用设备失败！", L"停用設備失敗！"},
    {IDS_DISABLE_DEVICE_SUCCEEDED, L"Disable device successfully!", L"禁用设备成功！", L"停用設備成功！"},
    {IDS_CONSUMES_EFUSE_SPACE, L"This operation will consume a lot of eFuse space", L"此操作将占用大量 eFuse 空间",
     L"此操作將佔用大量 eFuse 空間"},
    {IDS_APPLY_LED_CONFIG_FAILED, L"Apply LED config failed!", L"应用 LED 配置失败！", L"套用 LED 設定失敗！"},
    {IDS_APPLY_LED_CONFIG_SUCCEEDED, L"Apply LED config successfully!", L"应用 LED 配置成功！", L"套用 LED 設定成功！"},
    {IDS_INIT_DEVICE_FAILED, L"Initialize device failed!", L"初始化设备失败！", L"初始化設備失敗！"},
    {IDS_POWER_OPTIMIZATION, L"Power optimization", L"功耗优化", L"功耗最佳化"},
    {IDS_APPLY_POWER_FAILED, L"Apply power optimization failed!", L"应用功耗优化失败！", L"套用功耗最佳化失敗！"},
    {IDS_APPLY_POWER_SUCCEEDED, L"Apply power optimization successfully!", L"应用功耗优化成功！",
     L"套用功耗最佳化成功！"},
    {IDS_CREATE_THREAD_FAILED, L"Failed to create thread!", L"创建线程失败！", L"建立執行緒失敗！"},
    {IDS_RESTART_DEVICE_FAILED, L"Restart device failed!", L"重启设备失败！", L"重新啟動設備失敗！"},
    {IDS_RESTART_DEVICE_SUCCEEDED, L"Restart device successfully!", L"重启设备成功！", L"重新啟動設備成功！"},
    {IDS_OPERATION_FAILED, L"Operation failed!", L"操作失败！", L"操作失敗！"},
    {IDS_OPERATION_SUCCEEDED, L"Operation successfully!", L"操作成功！", L"操作成功！"},
    {IDS_INIT_FAILED_CHECK_DEVICE, L"Initialization failed. Please check the device status!",
     L"初始化失败，请检查设备状态！", L"初始化失敗，請檢查設備狀態！"},
    {IDS_SAME_VALUE_CONTINUE, L"The same value has been detected. Do you still want to continue?",
     L"检测到相同的值，是否仍要继续？", L"偵測到相同的值，是否仍要繼續？"},
    {IDS_APPLY_LED_CUSTOMIZATION_FAILED, L"Apply LED customization failed!", L"应用 LED 自定义失败！",
     L"套用 LED 自訂失敗！"},
    {IDS_APPLY_LED_CUSTOMIZATION_SUCCEEDED, L"Apply LED customization successfully!", L"应用 LED 自定义成功！",
     L"套用 LED 自訂成功！"},
    {IDS_LED_CUSTOMIZATION, L"LED customization", L"LED 自定义", L"LED 自訂"},
    {IDS_IMPORT, L"Import", L"导入", L"匯入"},
    {IDS_RESTARTING_DEVICE, L"Restarting network card device...", L"正在重启网卡设备...", L"正在重新啟動網卡設備..."},
    {IDS_LED_SIMULATING, L"LED is in simulate status", L"LED 处于模拟状态", L"LED 處於模擬狀態"},
    {IDS_LED_CONFIGURING, L"LED is in configuration state", L"LED 处于配置状态", L"LED 處於設定狀態"},
    {IDS_EFUSE_SPACE_INSUFFICIENT, L"eFuse storage space is insufficient!", L"eFuse 存储空间不足！",
     L"eFuse 儲存空間不足！"},
    {IDS_SURE_TO_CONTINUE, L"Are you sure you want to continue?", L"确定要继续吗？", L"確定要繼續嗎？"},
    {IDS_REMAINING_WRITES, L"Remaining writable %u times", L"剩余可写入 %u 次", L"剩餘可寫入 %u 次"},
    {IDS_LED_SETTING, L"LED Setting", L"LED 设置", L"LED 設定"},
    {IDS_UNSAVED_EXIT, L"Your setting has not been saved. Are you sure you want to exit?",
     L"您的设置尚未保存，确定要退出吗？", L"您的設定尚未儲存，確定要離開嗎？"},
    {IDS_CANCEL_SIMULATE, L"Cancel Simulate", L"取消模拟", L"取消模擬"},
    {IDS_REFRESH_SUCCEEDED, L"Refreh succeeded!", L"刷新成功！", L"重新整理成功！"},
    {IDS_REFRESH_FAILED, L"Refreh failed!", L"刷新失败！", L"重新整理失敗！"},
    {IDS_STOP_TESTING_FIRST, L"The tool is in test mode, please stop testing first!",
     L"工具正处于测试模式，请先停止测试！", L"工具正處於測試模式，請先停止測試！"},
    {IDS_ADVANCE, L"Advance", L"高级", L"進階"},
    {IDS_DRIVER_CURRENT, L"Driver current:", L"驱动电流：", L"驅動電流："},
    {IDS_OUTPUT_AMPLITUDE, L"Output Amplitude", L"输出幅度", L"輸出振幅"},
    {IDS_COARSE_TUNING, L"Coarse Tuning:", L"粗调：", L"粗調："},
    {IDS_FINE_TUNING, L"Fine Tuning:", L"微调：", L"微調："},
    {IDS_OUTPUT_IMPEDANCE, L"Output Impedance:", L"输出阻抗：", L"輸出阻抗："},
    {IDS_LOW_PASS_FILTER, L"Low Pass Filter", L"低通滤波器", L"低通濾波器"},
    {IDS_AMPLITUDE_HINT,
     L"Coarse tuning increases 1 \u2248 amplitude increases 25%\r\nFine tuning increases 1 \u2248 amplitude increases 6%",
     L"粗调每增加 1 \u2248 幅度增加 25%\r\n微调每增加 1 \u2248 幅度增加 6%",
     L"粗調每增加 1 \u2248 振幅增加 25%\r\n微調每增加 1 \u2248 振幅增加 6%"},
    {IDS_RISE_FALL_HINT,
     L"The waveform of the eye graph is divided into 8 steps, and the larger the value of each step, the greater "
     L"the slope of rise/fall",
     L"眼图波形分为 8 级，每一级的值越大，上升/下降的斜率越大",
     L"眼圖波形分為 8 級，每一級的值越大，上升/下降的斜率越大"},
    {IDS_LOW_PASS_HINT, L"The smaller the value, the sharper the waveform", L"数值越小，波形越陡峭",
     L"數值越小，波形越陡峭"},
    // Netvise's own addition: shown while closing waits for a running test.
    {IDS_WAITING_FOR_TEST, L"Waiting for the running test to end...", L"正在等待运行中的测试结束...",
     L"正在等待執行中的測試結束..."},
    // Netvise's own addition: a file that gives a value twice, with the key (or section) named.
    {IDS_NAME_GIVEN_TWICE, L"%ls is given more than once in the file!", L"%ls 在文件中出现了不止一次！",
     L"%ls 在檔案中出現了不止一次！"},
    // Netvise's own additions: why the eFuse refused a burn, the second line of
    // the failure box (BurnRefusalText).
    {IDS_REASON_BLOCK_SETS_NO_BIT, L"Every value is 0: a block that sets no bit cannot be burned.",
     L"所有值均为 0：不设置任何位的配置块无法烧录。", L"所有值均為 0：不設定任何位元的設定區塊無法燒錄。"},
    {IDS_REASON_VALUE_TOO_WIDE, L"A value does not fit 16 bits.", L"有数值超出 16 位。", L"有數值超出 16 位元。"},
    {IDS_REASON_LED_AREA_ITEMS, L"The LED area holds patch items %ls: no LED configuration can be burned on this device.",
     L"LED 区域中有补丁项 %ls：此设备无法烧录 LED 配置。", L"LED 區域中有修補項目 %ls：此裝置無法燒錄 LED 設定。"},
    {IDS_REASON_LED_AREA_BYTES,
     L"eFuse bytes 0xFC to 0xFF are not blank: no LED configuration can be burned on this device.",
     L"eFuse 字节 0xFC 至 0xFF 非空：此设备无法烧录 LED 配置。", L"eFuse 位元組 0xFC 至 0xFF 非空白：此裝置無法燒錄 LED 設定。"},
    {IDS_REASON_BLOCK_PLACE_USED, L"The eFuse bytes of the next LED block are not blank.",
     L"下一个 LED 配置块所在的 eFuse 字节非空。", L"下一個 LED 設定區塊所在的 eFuse 位元組非空白。"},
    {IDS_REASON_TOO_FEW_FREE_ITEMS, L"%u free patch items are left, the write needs %u.",
     L"剩余空闲补丁项 %u 个，本次写入需要 %u 个。", L"剩餘可用修補項目 %u 個，本次寫入需要 %u 個。"},
    {IDS_REASON_FREE_ITEM_BELOW,
     L"Free patch item %u lies below item %u, which is in force: a new value there would never take effect.",
     L"空闲补丁项 %u 位于生效的补丁项 %u 之下：写入该处的新值永远不会生效。",
     L"可用修補項目 %u 位於生效的修補項目 %u 之下：寫入該處的新值永遠不會生效。"},
    // Netvise's own addition: a burn request that succeeded, whose read-back failed.
    {IDS_LED_BURNED_NOT_READ_BACK,
     L"The LED configuration was burned but could not be read back: check the eFuse before burning again!",
     L"LED 配置已烧录，但无法读回：请先检查 eFuse 再烧录！", L"LED 設定已燒錄，但無法讀回：請先檢查 eFuse 再燒錄！"},
    {IDS_CONTROLLER_DISABLED, L"The controller is disabled (code 22). Enable it in Device Manager, then start Netvise again.",
     L"控制器已被禁用（代码 22）。请在设备管理器中启用它，然后重新启动 Netvise。",
     L"控制器已被停用（代碼 22）。請在裝置管理員中啟用它，然後重新啟動 Netvise。"},
    // Netvise's own addition: the singular of IDS_REASON_TOO_FEW_FREE_ITEMS, for
    // one free item left (Chinese does not tell one from many).
    {IDS_REASON_ONE_FREE_ITEM, L"%u free patch item is left, the write needs %u.",
     L"剩余空闲补丁项 %u 个，本次写入需要 %u 个。", L"剩餘可用修補項目 %u 個，本次寫入需要 %u 個。"},
    // Netvise's own additions: two more reasons of a refused burn (BurnRefusalText).
    {IDS_REASON_READ_FAILED, L"Reading the eFuse failed: nothing was burned.", L"读取 eFuse 失败：未烧录任何内容。",
     L"讀取 eFuse 失敗：未燒錄任何內容。"},
    {IDS_REASON_WRITE_COUNT_CHANGED,
     L"Another program burned an LED configuration after the question: nothing was burned. Click Apply to be asked "
     L"again.",
     L"询问之后另一个程序烧录了 LED 配置：未烧录任何内容。请点击“应用”重新确认。",
     L"詢問之後另一個程式燒錄了 LED 設定：未燒錄任何內容。請按「套用」重新確認。"},
    // Netvise's own addition: LED mode 31 burned, the block after it not.
    {IDS_LED_MODE_WITHOUT_BLOCK,
     L"LED mode 31 was burned but the LED configuration was not: click Apply again to complete it!",
     L"LED 模式 31 已烧录，但 LED 配置未烧录：请再次点击“应用”完成烧录！",
     L"LED 模式 31 已燒錄，但 LED 設定未燒錄：請再按一次「套用」完成燒錄！"},
    // Netvise's own addition: the second line of a write's success box when
    // the write put the first patch item into the LED area.
    {IDS_LED_AREA_TAKEN,
     L"The LED area now holds patch items: no LED configuration can be burned on this device any more.",
     L"LED 区域现已存放补丁项：此设备再也无法烧录 LED 配置。", L"LED 區域現已存放修補項目：此裝置再也無法燒錄 LED 設定。"},
    // Netvise's own addition: why a configuration file's LED values cannot
    // be used, under the invalid-format text of the import box.
    {IDS_REASON_NO_LED_SECTION, L"The file has no [LED] section.", L"文件中没有 [LED] 节。", L"檔案中沒有 [LED] 區段。"},
    {IDS_REASON_KEY_NOT_A_NUMBER, L"%ls is not a hexadecimal number.", L"%ls 不是十六进制数。", L"%ls 不是十六進位數字。"},
    {IDS_REASON_KEY_TOO_WIDE, L"%ls is wider than 16 bits.", L"%ls 超出 16 位。", L"%ls 超出 16 位元。"},
    // Netvise's own addition: another program (Loopwarden, another Netvise)
    // runs a loopback test on the controller; %ls is the device's name.
    {IDS_DEVICE_BEING_TESTED, L"Another program is testing device %ls. Try again when it has ended.",
     L"另一个程序正在测试设备 %ls。请在其结束后重试。", L"另一個程式正在測試裝置 %ls。請在其結束後重試。"},
    // Netvise's own addition: why a configuration file's text cannot be read
    // whole, under the invalid-format text of the import box.
    {IDS_REASON_FILE_HOLDS_NUL, L"The file holds a NUL character.", L"文件中含有 NUL 字符。", L"檔案中含有 NUL 字元。"},
    {IDS_REASON_FILE_UTF16_NO_MARK, L"The file is UTF-16 without a byte-order mark.",
     L"文件是不带字节顺序标记的 UTF-16 文本。", L"檔案是不含位元組順序標記的 UTF-16 文字。"},
    // Netvise's own addition: the controller's test lock cannot be made at
    // all (its file refused); the first %ls is the device's name, the second
    // the system's text of the error.
    {IDS_TEST_LOCK_FAILED, L"Cannot take the test lock of device %ls: %ls",
     L"无法获取设备 %ls 的测试锁：%ls", L"無法取得裝置 %ls 的測試鎖：%ls"},
}};

// The rows follow the ids without gaps, so a name (StringIds.h) given the wrong
// number cannot sit beside another id's texts.
constexpr bool idsFollowPositions() {
  // Runs while compiling. A row whose id is off by one makes it false. So does a trailing row left
  // zero-filled because fewer rows than ids were written, since such a row has id 0.
  for (size_t i = 0; i < kEntries.size(); ++i) {
    // For example, row 0 must hold id 100, and the last row, position 125, must hold id 225.
    if (kEntries[i].id != StringTable::kFirstId + i) {
      return false;
    }
  }
  // Reached only when each row's id matched its position.
  return true;
}
// A mismatch stops the build here, so load can index kEntries directly without searching for the
// id or checking it.
static_assert(idsFollowPositions(), "the table is indexed by id - kFirstId");

} // namespace

// The language is read on each call, so the same id can give different texts on threads whose UI
// languages differ.
std::wstring StringTable::load(UINT id) { return load(id, GetThreadUILanguage()); }

// Returns a copy: the chosen row's pointer is turned into a std::wstring on return, so callers may
// keep or change the result.
std::wstring StringTable::load(UINT id, LANGID language) {
  // The range check must come before the index, because id - kFirstId is unsigned. Id 99 would
  // wrap to a huge position rather than -1; here id 99 or 226 gives an empty string instead.
  if (id < kFirstId || id > kLastId) {
    return {};
  }
  // Valid for every id that passed the check, because the static_assert ties row id - kFirstId to
  // that id.
  const Entry& entry = kEntries[id - kFirstId];
  // tableLanguage returns only the three table constants, so these cases and the default cover
  // every result.
  switch (tableLanguage(language)) {
  case kChineseSimplified:
    return entry.simplified;
  case kChineseTraditional:
    return entry.traditional;
  // Reached for kEnglish, which tableLanguage returns for every non-Chinese language.
  default:
    return entry.english;
  }
}

// Maps any UI language to one of the three table languages, looking only at the primary and sub
// language of the LANGID.
LANGID StringTable::tableLanguage(LANGID language) {
  // Any primary language other than Chinese, whatever its region, is served the English texts. For
  // example, English (United Kingdom) gives kEnglish.
  if (PRIMARYLANGID(language) != LANG_CHINESE) {
    return kEnglish;
  }
  // The sublanguage decides between the two Chinese columns. For example, 0x0C04 has primary 0x04
  // (Chinese) and sublanguage 3 (Hong Kong), so it gives Traditional. 0x0804, sublanguage 2, gives
  // Simplified.
  switch (SUBLANGID(language)) {
  case SUBLANG_CHINESE_TRADITIONAL:
  case SUBLANG_CHINESE_HONGKONG:
  case SUBLANG_CHINESE_MACAU:
    return kChineseTraditional;
  // Every other Chinese sublanguage gets Simplified: Singapore (0x1004, sublanguage 4), a neutral
  // or unknown region, and any sublanguage not listed above.
  default:
    return kChineseSimplified;
  }
}

// Variadic so that callers can pass the values for the pattern's printf-style conversions directly
// after the id.
std::wstring StringTable::format(UINT formatId, ...) {
  // The pattern is kept in a local so that its c_str stays valid for the whole formatting call.
  const std::wstring pattern = load(formatId);
  va_list args;
  // va_start must name the last named parameter, formatId, for the arguments that follow it to be
  // read.
  va_start(args, formatId);
  // Each %ls needs a const wchar_t* and each %u an unsigned value. The rows with conversions carry
  // the same ones in the same order in all three languages, so one argument list serves whichever
  // text was loaded.
  std::wstring text = qz::formatWide(pattern.c_str(), args);
  // Pairs with va_start, and is done before returning so the argument list is released on this
  // path.
  va_end(args);
  return text;
}
