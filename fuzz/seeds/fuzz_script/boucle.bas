Dim i As Integer
For i = 1 To 10
Ecrire Str(i)
Next
