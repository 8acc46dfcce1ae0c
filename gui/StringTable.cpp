#include "StringTable.h"

#include <array>

namespace {

struct Entry {
  UINT id;
  const wchar_t* english;
  const wchar_t* simplified;
  const wchar_t* traditional;
};

// Texts are exact, the English misspellings included: other tools and users
// match on them.
constexpr std::array<Entry, StringTable::kLastId - StringTable::kFirstId + 1> kEntries{{
    {100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
     L"OLE 初始化失败。请确认 OLE 库的版本正确。", L"OLE 初始化失敗。請確認 OLE 程式庫的版本正確。"},
    {101, L"&About QZWinDialog...", L"&关于 QZWinDialog...", L"&關於 QZWinDialog..."},
    {102, L"eFuse Register", L"eFuse 寄存器", L"eFuse 暫存器"},
    {103, L"Windows sockets initialization failed.", L"Windows 套接字初始化失败。", L"Windows 通訊端初始化失敗。"},
    {104, L"OK", L"确定", L"確定"},
    {105, L"Cancel", L"取消", L"取消"},
    {106, L"Apply", L"应用", L"套用"},
    {107, L"Refresh", L"刷新", L"重新整理"},
    {108, L"Write", L"写入", L"寫入"},
    {109, L"Read", L"读取", L"讀取"},
    {110, L"Setting", L"设置", L"設定"},
    {111, L"Language", L"语言", L"語言"},
    {112, L"Access Method", L"访问方式", L"存取方式"},
    {113, L"MAC Address", L"MAC 地址", L"MAC 位址"},
    {114, L"PCI Information", L"PCI 信息", L"PCI 資訊"},
    {115, L"Mode:", L"模式：", L"模式："},
    {116, L"Enable", L"启用", L"啟用"},
    {117, L"Disable", L"禁用", L"停用"},
    {118, L"Error", L"错误", L"錯誤"},
    {119, L"Read MAC address failed!", L"读取 MAC 地址失败！", L"讀取 MAC 位址失敗！"},
    {120, L"Write MAC address failed!", L"写入 MAC 地址失败！", L"寫入 MAC 位址失敗！"},
    {121, L"MAC address format is invalid!", L"MAC 地址格式无效！", L"MAC 位址格式無效！"},
    {122, L"Success", L"成功", L"成功"},
    {123, L"Write MAC address successfully!", L"写入 MAC 地址成功！", L"寫入 MAC 位址成功！"},
    {124, L"Read PCI Information failed!", L"读取 PCI 信息失败！", L"讀取 PCI 資訊失敗！"},
    {125, L"Write PCI Information failed!", L"写入 PCI 信息失败！", L"寫入 PCI 資訊失敗！"},
    {126, L"Write PCI Information successfully!", L"写入 PCI 信息成功！", L"寫入 PCI 資訊成功！"},
    {127, L"Update", L"更新", L"更新"},
    {128, L"Index", L"索引", L"索引"},
    {129, L"Address", L"地址", L"位址"},
    {130, L"Value", L"值", L"數值"},
    {131, L"Start", L"开始", L"開始"},
    {132, L"Stop", L"停止", L"停止"},
    {133, L"Invalid data format!", L"数据格式无效！", L"資料格式無效！"},
    {134, L"Write PHY register failed!", L"写入 PHY 寄存器失败！", L"寫入 PHY 暫存器失敗！"},
    {135, L"Clear", L"清除", L"清除"},
    {136, L"Total", L"总计", L"總計"},
    {137, L"Auto Refresh (s)", L"自动刷新（秒）", L"自動重新整理（秒）"},
    {138, L"Loopback test successfully!", L"环回测试成功！", L"迴路測試成功！"},
    {139, L"Please select at least one item!", L"请至少选择一项！", L"請至少選擇一項！"},
    {140, L"Loopback test failed!", L"环回测试失败！", L"迴路測試失敗！"},
    {141, L"Apply device stability optimization failed!", L"应用设备稳定性优化失败！", L"套用設備穩定性最佳化失敗！"},
    {142, L"Warning", L"警告", L"警告"},
    {143, L"Please select an avaliable LED mode to write!", L"请选择一个可用的 LED 模式进行写入！",
     L"請選擇一個可用的 LED 模式進行寫入！"},
    {144, L"Read LED mode failed!", L"读取 LED 模式失败！", L"讀取 LED 模式失敗！"},
    {145, L"Write LED mode failed!", L"写入 LED 模式失败！", L"寫入 LED 模式失敗！"},
    {146, L"Write LED mode successfully!", L"写入 LED 模式成功！", L"寫入 LED 模式成功！"},
    {147, L"Read WOL status failed!", L"读取 WOL 状态失败！", L"讀取 WOL 狀態失敗！"},
    {148, L"Write WOL status failed!", L"写入 WOL 状态失败！", L"寫入 WOL 狀態失敗！"},
    {149, L"Write WOL status successfully!", L"写入 WOL 状态成功！", L"寫入 WOL 狀態成功！"},
    {150, L"Write PHY register successfully!", L"写入 PHY 寄存器成功！", L"寫入 PHY 暫存器成功！"},
    {151, L"Read PHY register successfully!", L"读取 PHY 寄存器成功！", L"讀取 PHY 暫存器成功！"},
    {152, L"Read PHY register failed!", L"读取 PHY 寄存器失败！", L"讀取 PHY 暫存器失敗！"},
    {153, L"Apply device stability optimization successfully!", L"应用设备稳定性优化成功！",
     L"套用設備穩定性最佳化成功！"},
    {154, L"Device stability optimization", L"设备稳定性优化", L"設備穩定性最佳化"},
    {155, L"Simulate", L"模拟", L"模擬"},
    {156, L"Export", L"导出", L"匯出"},
    {157, L"Write to config file failed!", L"写入配置文件失败！", L"寫入設定檔失敗！"},
    {158, L"Write to config file successfully!", L"写入配置文件成功！", L"寫入設定檔成功！"},
    {159, L"Enable device failed!", L"启用设备失败！", L"啟用設備失敗！"},
    {160, L"Enable device successfully!", L"启用设备成功！", L"啟用設備成功！"},
    {161, L"Disable device failed!", L"禁用设备失败！", L"停用設備失敗！"},
    {162, L"Disable device successfully!", L"禁用设备成功！", L"停用設備成功！"},
    {163, L"This operation will consume a lot of eFuse space", L"此操作将占用大量 eFuse 空间",
     L"此操作將佔用大量 eFuse 空間"},
    {164, L"Apply LED config failed!", L"应用 LED 配置失败！", L"套用 LED 設定失敗！"},
    {165, L"Apply LED config successfully!", L"应用 LED 配置成功！", L"套用 LED 設定成功！"},
    {166, L"Initialize device failed!", L"初始化设备失败！", L"初始化設備失敗！"},
    {167, L"Power optimization", L"功耗优化", L"功耗最佳化"},
    {168, L"Apply power optimization failed!", L"应用功耗优化失败！", L"套用功耗最佳化失敗！"},
    {169, L"Apply power optimization successfully!", L"应用功耗优化成功！", L"套用功耗最佳化成功！"},
    {170, L"Failed to create thread!", L"创建线程失败！", L"建立執行緒失敗！"},
    {171, L"Restart device failed!", L"重启设备失败！", L"重新啟動設備失敗！"},
    {172, L"Restart device successfully!", L"重启设备成功！", L"重新啟動設備成功！"},
    {173, L"Operation failed!", L"操作失败！", L"操作失敗！"},
    {174, L"Operation successfully!", L"操作成功！", L"操作成功！"},
    {175, L"Initialization failed. Please check the device status!", L"初始化失败，请检查设备状态！",
     L"初始化失敗，請檢查設備狀態！"},
    {176, L"The same value has been detected. Do you still want to continue?", L"检测到相同的值，是否仍要继续？",
     L"偵測到相同的值，是否仍要繼續？"},
    {177, L"Apply LED customization failed!", L"应用 LED 自定义失败！", L"套用 LED 自訂失敗！"},
    {178, L"Apply LED customization successfully!", L"应用 LED 自定义成功！", L"套用 LED 自訂成功！"},
    {179, L"LED customization", L"LED 自定义", L"LED 自訂"},
    {180, L"Import", L"导入", L"匯入"},
    {181, L"Restarting network card device...", L"正在重启网卡设备...", L"正在重新啟動網卡設備..."},
    {182, L"LED is in simulate status", L"LED 处于模拟状态", L"LED 處於模擬狀態"},
    {183, L"LED is in configuration state", L"LED 处于配置状态", L"LED 處於設定狀態"},
    {184, L"eFuse storage space is insufficient!", L"eFuse 存储空间不足！", L"eFuse 儲存空間不足！"},
    {185, L"Are you sure you want to continue?", L"确定要继续吗？", L"確定要繼續嗎？"},
    {186, L"Remaining writable %u times", L"剩余可写入 %u 次", L"剩餘可寫入 %u 次"},
    {187, L"LED Setting", L"LED 设置", L"LED 設定"},
    {188, L"Your setting has not been saved. Are you sure you want to exit?", L"您的设置尚未保存，确定要退出吗？",
     L"您的設定尚未儲存，確定要離開嗎？"},
    {189, L"Cancel Simulate", L"取消模拟", L"取消模擬"},
    {190, L"Refreh succeeded!", L"刷新成功！", L"重新整理成功！"},
    {191, L"Refreh failed!", L"刷新失败！", L"重新整理失敗！"},
    {192, L"The tool is in test mode, please stop testing first!", L"工具正处于测试模式，请先停止测试！",
     L"工具正處於測試模式，請先停止測試！"},
    {193, L"Advance", L"高级", L"進階"},
    {194, L"Driver current:", L"驱动电流：", L"驅動電流："},
    {195, L"Output Amplitude", L"输出幅度", L"輸出振幅"},
    {196, L"Coarse Tuning:", L"粗调：", L"粗調："},
    {197, L"Fine Tuning:", L"微调：", L"微調："},
    {198, L"Output Impedance:", L"输出阻抗：", L"輸出阻抗："},
    {199, L"Low Pass Filter", L"低通滤波器", L"低通濾波器"},
    {200, L"Coarse tuning increases 1 \u2248 amplitude increases 25%\r\nFine tuning increases 1 \u2248 amplitude increases 6%",
     L"粗调每增加 1 \u2248 幅度增加 25%\r\n微调每增加 1 \u2248 幅度增加 6%",
     L"粗調每增加 1 \u2248 振幅增加 25%\r\n微調每增加 1 \u2248 振幅增加 6%"},
    {201,
     L"The waveform of the eye graph is divided into 8 steps, and the larger the value of each step, the greater "
     L"the slope of rise/fall",
     L"眼图波形分为 8 级，每一级的值越大，上升/下降的斜率越大", L"眼圖波形分為 8 級，每一級的值越大，上升/下降的斜率越大"},
    {202, L"The smaller the value, the sharper the waveform", L"数值越小，波形越陡峭", L"數值越小，波形越陡峭"},
    // Netvise's own addition: shown while closing waits for a running test.
    {203, L"Waiting for the running test to end...", L"正在等待运行中的测试结束...", L"正在等待執行中的測試結束..."},
}};

constexpr bool idsFollowPositions() {
  for (size_t i = 0; i < kEntries.size(); ++i) {
    if (kEntries[i].id != StringTable::kFirstId + i) {
      return false;
    }
  }
  return true;
}
static_assert(idsFollowPositions(), "the table is indexed by id - kFirstId");

} // namespace

std::wstring StringTable::load(UINT id) { return load(id, GetThreadUILanguage()); }

std::wstring StringTable::load(UINT id, LANGID language) {
  if (id < kFirstId || id > kLastId) {
    return {};
  }
  const Entry& entry = kEntries[id - kFirstId];
  switch (tableLanguage(language)) {
  case kChineseSimplified:
    return entry.simplified;
  case kChineseTraditional:
    return entry.traditional;
  default:
    return entry.english;
  }
}

LANGID StringTable::tableLanguage(LANGID language) {
  if (PRIMARYLANGID(language) != LANG_CHINESE) {
    return kEnglish;
  }
  switch (SUBLANGID(language)) {
  case SUBLANG_CHINESE_TRADITIONAL:
  case SUBLANG_CHINESE_HONGKONG:
  case SUBLANG_CHINESE_MACAU:
    return kChineseTraditional;
  default:
    return kChineseSimplified;
  }
}
