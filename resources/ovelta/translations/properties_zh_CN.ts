<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CPropertiesWnd</name>
    <message>
        <source>OK.</source>
        <translation>成功.</translation>
    </message>
    <message>
        <source>Failure.</source>
        <translation>失败.</translation>
    </message>
    <message>
        <source>Resources -</source>
        <translation>资源表 -</translation>
    </message>
    <message>
        <source>&gt; Setting output %1 ...</source>
        <translation>&gt; 设置输出%1 ...</translation>
    </message>
    <message>
        <source>&gt; Setting output %1 ... Send OK.</source>
        <translation>&gt; 设置输出%1 ... 已发送.</translation>
    </message>
    <message>
        <source>Goto sence</source>
        <translation>开启场景</translation>
    </message>
    <message>
        <source>&gt; Goto sence</source>
        <translation>&gt; 开启场景</translation>
    </message>
    <message>
        <source>&gt; Goto sence </source>
        <translation>&gt; 开启场景</translation>
    </message>
    <message>
        <source> ... Send OK.</source>
        <translation> ... 已发送.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Resource Parameters - </source>
        <translation>资源参数 - </translation>
    </message>
    <message>
        <source>The resources are not parameters can be set.</source>
        <translation>该资源没有可设置参数.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>资源</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>峰值</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Proportion</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>编辑...</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Recall Min Level</source>
        <translation>开启最小亮度</translation>
    </message>
    <message>
        <source>Recall Max Level</source>
        <translation>开启最大亮度</translation>
    </message>
    <message>
        <source>Goto Scene...</source>
        <translation>开启场景...</translation>
    </message>
    <message>
        <source>Setting Resource...</source>
        <translation>设置资源参数...</translation>
    </message>
</context>
<context>
    <name>CInputParameterPage</name>
    <message>
        <source>Default function</source>
        <comment>voltage page</comment>
        <translation> 默认功能</translation>
    </message>
    <message>
        <source>OK.</source>
        <translation>成功.</translation>
    </message>
    <message>
        <source>Failure.</source>
        <translation>失败.</translation>
    </message>
    <message>
        <source>Resource Setting</source>
        <translation>资源值配置</translation>
    </message>
    <message>
        <source>Resource Value</source>
        <translation>资源值</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Trigger when voltage is present</source>
        <translation>有电压时触发执行</translation>
    </message>
    <message>
        <source>Trigger when voltage is absent</source>
        <translation>没有电压时触发执行</translation>
    </message>
    <message>
        <source>Default function</source>
        <translation>默认功能</translation>
    </message>
    <message>
        <source>Please enter an integer between 0 and 255.</source>
        <translation>请输入0到255之间的整数.</translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation>请输入一个整数。</translation>
    </message>
    <message>
        <source>&gt;Read Variables ... </source>
        <translation>&gt;读取资源参数 ... </translation>
    </message>
    <message>
        <source>&gt;Set Variables ... </source>
        <translation>&gt;设置资源参数 ... </translation>
    </message>
    <message>
        <source>Max Value:</source>
        <translation>最大范围：</translation>
    </message>
    <message>
        <source>Resource Unit:</source>
        <translation>显示单位：</translation>
    </message>
    <message>
        <source>Value Deviation:</source>
        <translation>偏差:</translation>
    </message>
    <message>
        <source>TimingReport:</source>
        <translation>报告时间:</translation>
    </message>
    <message>
        <source>Long</source>
        <translation>长按动作:</translation>
    </message>
    <message>
        <source>Control Target:</source>
        <translation>控制目标:</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>动作:</translation>
    </message>
    <message>
        <source>ReportEn:</source>
        <translation>状态报告:</translation>
    </message>
    <message>
        <source>Short</source>
        <translation>短按动作:</translation>
    </message>
</context>
</TS>
