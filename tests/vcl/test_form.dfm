object TestForm: TTestForm
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = '시험 '#54268
  ClientHeight = 120
  ClientWidth = 300
  Font.Height = -11
  Font.Name = 'Tahoma'
  OldCreateOrder = False
  Position = poDefaultPosOnly
  OnCreate = FormCreate
  PixelsPerInch = 96
  object Edit1: TEdit
    Left = 10
    Top = 80
    Width = 150
    Height = 21
    TabOrder = 1
  end
  object Button1: TButton
    Left = 200
    Top = 80
    Width = 75
    Height = 25
    Caption = '합치기'
    TabOrder = 0
    OnClick = Button1Click
  end
end
