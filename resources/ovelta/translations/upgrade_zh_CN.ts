<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CDeviceUpdataDlg</name>
    <message>
        <source>The controller online upgrade</source>
        <translation>控制器在线升级</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号:</translation>
    </message>
    <message>
        <source>File :</source>
        <translation>文件 :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>故障</translation>
    </message>
    <message>
        <source>No devices found,Please add the devices first.</source>
        <translation>没有找到设备,请先添加设备。</translation>
    </message>
    <message>
        <source>Please select the device you want to upgrade .</source>
        <translation>请选择要升级的设备。</translation>
    </message>
    <message>
        <source>Are you sure to upgrade multiple devices at the same time again？</source>
        <translation>确定要同时升级多个设备吗？</translation>
    </message>
    <message>
        <source>Upgrade process, do not disconnect the power!</source>
        <translation>升级过程中,请勿断开电源!</translation>
    </message>
    <message>
        <source>file eeror!</source>
        <translation>文件错误!</translation>
    </message>
    <message>
        <source>Read file eeror!</source>
        <translation>读取文件错误!</translation>
    </message>
    <message>
        <source>Error ! Upgrade file is not the device.</source>
        <translation>错误！升级文件与设备不符。</translation>
    </message>
    <message>
        <source>File eeror!</source>
        <translation>文件校验错误!</translation>
    </message>
    <message>
        <source>Detecting Device...</source>
        <translation>正在检测设备...</translation>
    </message>
    <message>
        <source> Online Upgrade.</source>
        <translation> 在线升级。</translation>
    </message>
    <message>
        <source>The device does not respond ,timeout!</source>
        <translation>设备无响应,超时!</translation>
    </message>
    <message>
        <source>Upgrade, please wait...</source>
        <translation>正在升级,请稍候...</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>正在校验...</translation>
    </message>
    <message>
        <source>The device does not respond , overtime!</source>
        <translation>设备无响应,超时!</translation>
    </message>
    <message>
        <source>Reboot...</source>
        <translation>正在重启...</translation>
    </message>
    <message>
        <source>The device does not respond , timeout !</source>
        <translation>设备无响应,超时!</translation>
    </message>
    <message>
        <source>The device is self-test, please wait...</source>
        <translation>设备正在自检,请稍候...</translation>
    </message>
    <message>
        <source>The upgrade is complete ,</source>
        <translation>升级完成,</translation>
    </message>
    <message>
        <source>response %1,if successful , please view the log and device version number .</source>
        <translation>响应 %1,如成功,请查看日志和设备版本号。</translation>
    </message>
    <message>
        <source>Wait timeout，</source>
        <translation>等待超时，</translation>
    </message>
    <message>
        <source>Wait timeout ,</source>
        <translation>等待超时,</translation>
    </message>
</context>
<context>
    <name>CTestDialog</name>
    <message>
        <source>OK.</source>
        <translation>成功。</translation>
    </message>
    <message>
        <source>Failure.</source>
        <translation>失败。</translation>
    </message>
</context>
</TS>
