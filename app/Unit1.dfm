object Form1: TForm1
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Talvenor 파워포인트 합치기 v.0.3'
  ClientHeight = 329
  ClientWidth = 593
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poDefaultPosOnly
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 24
    Top = 282
    Width = 92
    Height = 14
    Caption = '합친후 저장파일:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
  end
  object ListBox1: TListBox
    Left = 24
    Top = 32
    Width = 537
    Height = 225
    DragMode = dmAutomatic
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    ImeName = 'Microsoft IME 2010'
    ItemHeight = 14
    ParentFont = False
    TabOrder = 0
    TextHint = '합칠 파워포인트 파일들을 여기에 끌어다 놓으세여'
    OnDragDrop = ListBox1DragDrop
    OnDragOver = ListBox1DragOver
    OnKeyDown = ListBox1KeyDown
    OnMouseDown = ListBox1MouseDown
  end
  object Edit1: TEdit
    Left = 122
    Top = 278
    Width = 343
    Height = 21
    ImeName = 'Microsoft IME 2010'
    TabOrder = 1
    OnKeyDown = Edit1KeyDown
  end
  object Button1: TButton
    Left = 486
    Top = 278
    Width = 75
    Height = 25
    Caption = '합치기'
    TabOrder = 2
    OnClick = Button1Click
  end
end
