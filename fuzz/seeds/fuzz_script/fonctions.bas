Function F(n As Integer) As Integer
If n < 2 Then Return 1
Return n * F(n - 1)
End Function
Select Case F(5)
Case 120
Ecrire "ok"
Case Else
Echoue
End Select
Dim a() As String = Split("a,b", ",")
a.Append Nom
