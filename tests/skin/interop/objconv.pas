{ Free Pascal's own component-stream converters, for comparing ours with:
    objconv totext BINARY TEXT     objconv tobinary TEXT BINARY }
program objconv;
{$mode objfpc}
uses Classes, SysUtils;
var
  src, dst: TFileStream;
begin
  src := TFileStream.Create(ParamStr(2), fmOpenRead);
  dst := TFileStream.Create(ParamStr(3), fmCreate);
  try
    if ParamStr(1) = 'totext' then
      ObjectBinaryToText(src, dst)
    else
      ObjectTextToBinary(src, dst);
  finally
    dst.Free;
    src.Free;
  end;
end.
